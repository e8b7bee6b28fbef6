<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN" sourcelanguage="zh_TW">
<context>
    <name>CommandLine</name>
    <message>
        <source>usage: sonvale [--help] [--version] [PATH...]

Plays music. Each PATH (a song, a folder, an M3U, M3U8 or PLS playlist, a cue sheet) is
added to the active playlist as a drop of those paths adds it, and the first song added
plays. With a player already running on the same data folder, the paths go to it.

  -h, --help     show this text
      --version  show the version
</source>
        <translation>用法：sonvale [--help] [--version] [路径...]

播放音乐。每个路径（歌曲、文件夹、M3U、M3U8 或 PLS 播放列表、CUE 文件）都像拖放这些路径一样
加入当前的播放列表，并播放第一首加入的歌曲。同一个数据文件夹已有播放器在运行时，路径会交给它。

  -h, --help     显示这段说明
      --version  显示版本
</translation>
    </message>
</context>
<context>
    <name>DatabaseRecoveryPrompt</name>
    <message>
        <source>找不到播放清單檔案，只找到上次完整的備份（%1 首歌），備份保留著。</source>
        <translation>找不到播放列表文件，只找到上次完整的备份（%1 首歌），备份仍保留。</translation>
    </message>
    <message>
        <source>播放清單檔案已損壞，只讀到 %1 首歌。</source>
        <translation>播放列表文件已损坏，只读到 %1 首歌。</translation>
    </message>
    <message>
        <source>
損壞的檔案已保留為 %1。</source>
        <translation>
损坏的文件已保留为 %1。</translation>
    </message>
    <message>
        <source>
上次完整的備份（%1 首歌）也保留著。</source>
        <translation>
上次完整的备份（%1 首歌）也仍保留。</translation>
    </message>
    <message>
        <source>

按「%1」回到上次完整的備份，按「%2」用現在讀到的歌曲繼續。</source>
        <translation>

按“%1”回到上次完整的备份，按“%2”用现在读到的歌曲继续。</translation>
    </message>
    <message>
        <source>全部還原</source>
        <translation>全部还原</translation>
    </message>
    <message>
        <source>繼續</source>
        <translation>继续</translation>
    </message>
</context>
<context>
    <name>DesktopLyrics</name>
    <message>
        <source>桌面歌詞</source>
        <translation>桌面歌词</translation>
    </message>
    <message>
        <source>解除鎖定</source>
        <translation>解除锁定</translation>
    </message>
</context>
<context>
    <name>LoudnessDialog</name>
    <message>
        <source>測量音量</source>
        <translation>测量音量</translation>
    </message>
    <message>
        <source>正在測量 %1 首歌曲…</source>
        <translation>正在测量 %1 首歌曲…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>寫入標籤</source>
        <translation>写入标签</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>已取消測量</source>
        <translation>已取消测量</translation>
    </message>
    <message>
        <source>已測量 %1 首歌曲</source>
        <translation>已测量 %1 首歌曲</translation>
    </message>
    <message>
        <source>已測量 %1 首歌曲，%2 首無法測量</source>
        <translation>已测量 %1 首歌曲，%2 首无法测量</translation>
    </message>
    <message>
        <source>已寫入 %1 首歌曲的標籤</source>
        <translation>已写入 %1 首歌曲的标签</translation>
    </message>
    <message>
        <source>，%1 首是唯讀檔案</source>
        <translation>，%1 首是只读文件</translation>
    </message>
    <message>
        <source>，%1 首無法寫入</source>
        <translation>，%1 首无法写入</translation>
    </message>
</context>
<context>
    <name>ModBass</name>
    <message>
        <source>播放清單</source>
        <translation>播放列表</translation>
    </message>
    <message>
        <source>BASS 內建解碼核心</source>
        <translation>BASS 内置解码核心</translation>
    </message>
    <message>
        <source>所有已支援檔案</source>
        <translation>所有支持的文件</translation>
    </message>
</context>
<context>
    <name>ModDialogs</name>
    <message>
        <source>請選擇資料夾：</source>
        <translation>请选择文件夹：</translation>
    </message>
</context>
<context>
    <name>ModEqualizer</name>
    <message>
        <source>關閉等化器</source>
        <translation>关闭均衡器</translation>
    </message>
    <message>
        <source>流行音樂</source>
        <translation>流行音乐</translation>
    </message>
    <message>
        <source>搖滾</source>
        <translation>摇滚</translation>
    </message>
    <message>
        <source>金屬</source>
        <translation>金属</translation>
    </message>
    <message>
        <source>舞曲</source>
        <translation>舞曲</translation>
    </message>
    <message>
        <source>電子樂</source>
        <translation>电子乐</translation>
    </message>
    <message>
        <source>鄉村音樂</source>
        <translation>乡村音乐</translation>
    </message>
    <message>
        <source>爵士樂</source>
        <translation>爵士乐</translation>
    </message>
    <message>
        <source>古典樂</source>
        <translation>古典乐</translation>
    </message>
    <message>
        <source>布魯斯</source>
        <translation>蓝调</translation>
    </message>
    <message>
        <source>懷舊音樂</source>
        <translation>怀旧音乐</translation>
    </message>
    <message>
        <source>歌劇</source>
        <translation>歌剧</translation>
    </message>
</context>
<context>
    <name>ModSongInfo</name>
    <message>
        <source>Mono</source>
        <translation>Mono</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>%1 Channel</source>
        <translation>%1 Channel</translation>
    </message>
</context>
<context>
    <name>PlaybackOptions</name>
    <message>
        <source>自動</source>
        <translation>自动</translation>
    </message>
    <message>
        <source>啟動時繼續播放</source>
        <translation>启动时继续播放</translation>
    </message>
    <message>
        <source>音量平衡</source>
        <translation>音量平衡</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>單曲</source>
        <translation>单曲</translation>
    </message>
    <message>
        <source>專輯</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>輸出裝置</source>
        <translation>输出设备</translation>
    </message>
    <message>
        <source>系統預設</source>
        <translation>系统默认</translation>
    </message>
    <message>
        <source>語言</source>
        <translation>语言</translation>
    </message>
</context>
<context>
    <name>SaveName</name>
    <message>
        <source>%1 檔案已存在，要覆蓋它嗎？</source>
        <translation>%1 文件已存在，要覆盖它吗？</translation>
    </message>
</context>
<context>
    <name>TagEditDialog</name>
    <message>
        <source>編輯標籤 - %1</source>
        <translation>编辑标签 - %1</translation>
    </message>
    <message>
        <source>編輯標籤 - %1 首歌曲</source>
        <translation>编辑标签 - %1 首歌曲</translation>
    </message>
    <message>
        <source>（多個值）</source>
        <translation>（多个值）</translation>
    </message>
    <message>
        <source>%1：檔案是唯讀的</source>
        <translation>%1：文件是只读的</translation>
    </message>
    <message>
        <source>%1：無法寫入（%2）</source>
        <translation>%1：无法写入（%2）</translation>
    </message>
</context>
<context>
    <name>clsPlayList</name>
    <message>
        <source>播放清單</source>
        <translation>播放列表</translation>
    </message>
    <message>
        <source>已超過程式所允許的播放清單限制，建議您整理一下播放清單</source>
        <translation>已超过程序允许的播放列表数量上限，建议整理一下播放列表</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>歌詞</source>
        <translation>歌词</translation>
    </message>
    <message>
        <source>搜尋目前的播放清單</source>
        <translation>搜索当前播放列表</translation>
    </message>
    <message>
        <source>搜尋</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>播放清單名稱</source>
        <translation>播放列表名称</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>音量</translation>
    </message>
    <message>
        <source>播放位置</source>
        <translation>播放位置</translation>
    </message>
    <message>
        <source>播放清單分頁</source>
        <translation>播放列表标签页</translation>
    </message>
    <message>
        <source>卡啦 OK 模式</source>
        <translation>卡拉 OK 模式</translation>
    </message>
    <message>
        <source>延遲半秒</source>
        <translation>延迟半秒</translation>
    </message>
    <message>
        <source>提前半秒</source>
        <translation>提前半秒</translation>
    </message>
    <message>
        <source>播 放</source>
        <translation>播 放</translation>
    </message>
    <message>
        <source>暫 停</source>
        <translation>暂 停</translation>
    </message>
    <message>
        <source>停 止</source>
        <translation>停 止</translation>
    </message>
    <message>
        <source>上一首</source>
        <translation>上一首</translation>
    </message>
    <message>
        <source>下一首</source>
        <translation>下一首</translation>
    </message>
    <message>
        <source>等化器</source>
        <translation>均衡器</translation>
    </message>
    <message>
        <source>選 單</source>
        <translation>菜 单</translation>
    </message>
    <message>
        <source>關閉循環</source>
        <translation>关闭循环</translation>
    </message>
    <message>
        <source>單曲播放</source>
        <translation>单曲循环</translation>
    </message>
    <message>
        <source>循環播放</source>
        <translation>列表循环</translation>
    </message>
    <message>
        <source>隨機播放</source>
        <translation>随机播放</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>播放</translation>
    </message>
    <message>
        <source>暫停</source>
        <translation>暂停</translation>
    </message>
    <message>
        <source>停止播放</source>
        <translation>停止播放</translation>
    </message>
    <message>
        <source>播放上一首</source>
        <translation>播放上一首</translation>
    </message>
    <message>
        <source>播放下一首</source>
        <translation>播放下一首</translation>
    </message>
    <message>
        <source>切換播放模式</source>
        <translation>切换播放模式</translation>
    </message>
    <message>
        <source>選擇等化器</source>
        <translation>选择均衡器</translation>
    </message>
    <message>
        <source>開啟主選單</source>
        <translation>打开主菜单</translation>
    </message>
    <message>
        <source>最小化視窗</source>
        <translation>最小化窗口</translation>
    </message>
    <message>
        <source>最大化視窗</source>
        <translation>最大化窗口</translation>
    </message>
    <message>
        <source>結束程式</source>
        <translation>退出程序</translation>
    </message>
    <message>
        <source>隱藏到系統匣</source>
        <translation>隐藏到系统托盘</translation>
    </message>
    <message>
        <source>還原視窗</source>
        <translation>还原窗口</translation>
    </message>
    <message>
        <source>加入檔案</source>
        <translation>添加文件</translation>
    </message>
    <message>
        <source>加入資料夾</source>
        <translation>添加文件夹</translation>
    </message>
    <message>
        <source>全部清除</source>
        <translation>全部清除</translation>
    </message>
    <message>
        <source>復原</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>選項</source>
        <translation>选项</translation>
    </message>
    <message>
        <source>播放時顯示桌面通知</source>
        <translation>播放时显示桌面通知</translation>
    </message>
    <message>
        <source>在進度列上顯示頻譜效果</source>
        <translation>在进度条上显示频谱效果</translation>
    </message>
    <message>
        <source>歌詞轉為繁體</source>
        <translation>歌词转为繁体</translation>
    </message>
    <message>
        <source>保留標籤的大小寫</source>
        <translation>保留标签的大小写</translation>
    </message>
    <message>
        <source>設定音量</source>
        <translation>设置音量</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>顯示視窗</source>
        <translation>显示窗口</translation>
    </message>
    <message>
        <source>結束</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>新增播放清單</source>
        <translation>新建播放列表</translation>
    </message>
    <message>
        <source>刪除播放清單</source>
        <translation>删除播放列表</translation>
    </message>
    <message>
        <source>儲存播放清單</source>
        <translation>保存播放列表</translation>
    </message>
    <message>
        <source>同步資料夾…</source>
        <translation>同步文件夹…</translation>
    </message>
    <message>
        <source>停止同步</source>
        <translation>停止同步</translation>
    </message>
    <message>
        <source>資料夾太多，無法即時監看：每 %1 秒重新掃描</source>
        <translation>文件夹太多，无法实时监视：每 %1 秒重新扫描</translation>
    </message>
    <message>
        <source>您確定要刪除這個播放清單嗎？</source>
        <translation>确定要删除这个播放列表吗？</translation>
    </message>
    <message>
        <source>M3U8 (UTF-8)播放清單|*.m3u8</source>
        <translation>M3U8 (UTF-8)播放列表|*.m3u8</translation>
    </message>
    <message>
        <source>儲存 ( %1 )</source>
        <translation>保存 ( %1 )</translation>
    </message>
    <message>
        <source>播放 &gt; %1</source>
        <translation>播放 &gt; %1</translation>
    </message>
    <message>
        <source>重設時間</source>
        <translation>重设时间</translation>
    </message>
    <message>
        <source>桌面歌詞</source>
        <translation>桌面歌词</translation>
    </message>
    <message>
        <source>解除鎖定桌面歌詞</source>
        <translation>解除锁定桌面歌词</translation>
    </message>
    <message>
        <source>顯示翻譯</source>
        <translation>显示翻译</translation>
    </message>
    <message>
        <source>鎖定桌面歌詞</source>
        <translation>锁定桌面歌词</translation>
    </message>
    <message>
        <source>字型放大</source>
        <translation>字体放大</translation>
    </message>
    <message>
        <source>字型縮小</source>
        <translation>字体缩小</translation>
    </message>
    <message>
        <source>配色</source>
        <translation>配色</translation>
    </message>
    <message>
        <source>主題配色</source>
        <translation>主题配色</translation>
    </message>
    <message>
        <source>藍白</source>
        <translation>蓝白</translation>
    </message>
    <message>
        <source>金黃</source>
        <translation>金黄</translation>
    </message>
    <message>
        <source>雙行顯示</source>
        <translation>双行显示</translation>
    </message>
    <message>
        <source>關閉桌面歌詞</source>
        <translation>关闭桌面歌词</translation>
    </message>
</context>
<context>
    <name>frmPlayList</name>
    <message>
        <source>標題</source>
        <translation>标题</translation>
    </message>
    <message>
        <source>歌手</source>
        <translation>歌手</translation>
    </message>
    <message>
        <source>專輯</source>
        <translation>专辑</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>时长</translation>
    </message>
    <message>
        <source>將歌曲、資料夾或播放清單拖放到這裡，或從 選 單 → 加入檔案 / 加入資料夾</source>
        <translation>将歌曲、文件夹或播放列表拖放到这里，或从 菜 单 → 添加文件 / 添加文件夹</translation>
    </message>
    <message>
        <source>正在播放</source>
        <translation>正在播放</translation>
    </message>
    <message>
        <source>清除佇列</source>
        <translation>清空队列</translation>
    </message>
    <message>
        <source>佇列 %1</source>
        <translation>队列 %1</translation>
    </message>
    <message>
        <source>空的檔案，無法播放</source>
        <translation>空文件，无法播放</translation>
    </message>
    <message>
        <source>無法解碼，不是可播放的歌曲</source>
        <translation>无法解码，不是可播放的歌曲</translation>
    </message>
    <message>
        <source>找不到檔案</source>
        <translation>找不到文件</translation>
    </message>
    <message>
        <source>略過 &gt; %1：%2</source>
        <translation>跳过 &gt; %1：%2</translation>
    </message>
    <message>
        <source>播放 &gt; %1</source>
        <translation>播放 &gt; %1</translation>
    </message>
    <message>
        <source>下一首 &gt; %1</source>
        <translation>下一首 &gt; %1</translation>
    </message>
    <message>
        <source>加入檔案 ...</source>
        <translation>添加文件 ...</translation>
    </message>
    <message>
        <source>略過：%1</source>
        <translation>跳过：%1</translation>
    </message>
    <message>
        <source>移動至播放</source>
        <translation>转到正在播放</translation>
    </message>
    <message>
        <source>移動至預約</source>
        <translation>转到下一首</translation>
    </message>
    <message>
        <source>加入佇列</source>
        <translation>加入队列</translation>
    </message>
    <message>
        <source>測量音量</source>
        <translation>测量音量</translation>
    </message>
    <message>
        <source>編輯標籤</source>
        <translation>编辑标签</translation>
    </message>
    <message>
        <source>以其他編碼重新讀取</source>
        <translation>以其他编码重新读取</translation>
    </message>
</context>
</TS>
