<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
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
        <translation>usage: sonvale [--help] [--version] [PATH...]

Plays music. Each PATH (a song, a folder, an M3U, M3U8 or PLS playlist, a cue sheet) is
added to the active playlist as a drop of those paths adds it, and the first song added
plays. With a player already running on the same data folder, the paths go to it.

  -h, --help     show this text
      --version  show the version
</translation>
    </message>
</context>
<context>
    <name>DatabaseRecoveryPrompt</name>
    <message>
        <source>找不到播放清單檔案，只找到上次完整的備份（%1 首歌），備份保留著。</source>
        <translation>The playlist file is missing; only the last complete backup (%1 songs) was found, and it is kept.</translation>
    </message>
    <message>
        <source>播放清單檔案已損壞，只讀到 %1 首歌。</source>
        <translation>The playlist file is damaged; only %1 songs could be read.</translation>
    </message>
    <message>
        <source>
損壞的檔案已保留為 %1。</source>
        <translation>
The damaged file is kept as %1.</translation>
    </message>
    <message>
        <source>
上次完整的備份（%1 首歌）也保留著。</source>
        <translation>
The last complete backup (%1 songs) is kept as well.</translation>
    </message>
    <message>
        <source>

按「%1」回到上次完整的備份，按「%2」用現在讀到的歌曲繼續。</source>
        <translation>

Press “%1” to go back to the last complete backup, or “%2” to go on with the songs read now.</translation>
    </message>
    <message>
        <source>全部還原</source>
        <translation>Restore all</translation>
    </message>
    <message>
        <source>繼續</source>
        <translation>Continue</translation>
    </message>
</context>
<context>
    <name>DesktopLyrics</name>
    <message>
        <source>桌面歌詞</source>
        <translation>Desktop lyrics</translation>
    </message>
    <message>
        <source>解除鎖定</source>
        <translation>Unlock</translation>
    </message>
</context>
<context>
    <name>LoudnessDialog</name>
    <message>
        <source>測量音量</source>
        <translation>Measure loudness</translation>
    </message>
    <message>
        <source>正在測量 %1 首歌曲…</source>
        <translation>Measuring %1 songs…</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>寫入標籤</source>
        <translation>Write tags</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>已取消測量</source>
        <translation>Measuring cancelled</translation>
    </message>
    <message>
        <source>已測量 %1 首歌曲</source>
        <translation>%1 songs measured</translation>
    </message>
    <message>
        <source>已測量 %1 首歌曲，%2 首無法測量</source>
        <translation>%1 songs measured, %2 could not be measured</translation>
    </message>
    <message>
        <source>已寫入 %1 首歌曲的標籤</source>
        <translation>Tags written for %1 songs</translation>
    </message>
    <message>
        <source>，%1 首是唯讀檔案</source>
        <translation>, %1 read-only</translation>
    </message>
    <message>
        <source>，%1 首無法寫入</source>
        <translation>, %1 could not be written</translation>
    </message>
</context>
<context>
    <name>ModBass</name>
    <message>
        <source>播放清單</source>
        <translation>Playlists</translation>
    </message>
    <message>
        <source>BASS 內建解碼核心</source>
        <translation>Built-in decoders</translation>
    </message>
    <message>
        <source>所有已支援檔案</source>
        <translation>All supported files</translation>
    </message>
</context>
<context>
    <name>ModDialogs</name>
    <message>
        <source>請選擇資料夾：</source>
        <translation>Choose a folder:</translation>
    </message>
</context>
<context>
    <name>ModEqualizer</name>
    <message>
        <source>關閉等化器</source>
        <translation>Equalizer off</translation>
    </message>
    <message>
        <source>流行音樂</source>
        <translation>Pop</translation>
    </message>
    <message>
        <source>搖滾</source>
        <translation>Rock</translation>
    </message>
    <message>
        <source>金屬</source>
        <translation>Metal</translation>
    </message>
    <message>
        <source>舞曲</source>
        <translation>Dance</translation>
    </message>
    <message>
        <source>電子樂</source>
        <translation>Electronic</translation>
    </message>
    <message>
        <source>鄉村音樂</source>
        <translation>Country</translation>
    </message>
    <message>
        <source>爵士樂</source>
        <translation>Jazz</translation>
    </message>
    <message>
        <source>古典樂</source>
        <translation>Classical</translation>
    </message>
    <message>
        <source>布魯斯</source>
        <translation>Blues</translation>
    </message>
    <message>
        <source>懷舊音樂</source>
        <translation>Oldies</translation>
    </message>
    <message>
        <source>歌劇</source>
        <translation>Opera</translation>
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
        <translation>Automatic</translation>
    </message>
    <message>
        <source>啟動時繼續播放</source>
        <translation>Resume playback at start</translation>
    </message>
    <message>
        <source>音量平衡</source>
        <translation>ReplayGain</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>單曲</source>
        <translation>Track</translation>
    </message>
    <message>
        <source>專輯</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>輸出裝置</source>
        <translation>Output device</translation>
    </message>
    <message>
        <source>系統預設</source>
        <translation>System default</translation>
    </message>
    <message>
        <source>語言</source>
        <translation>Language</translation>
    </message>
</context>
<context>
    <name>SaveName</name>
    <message>
        <source>%1 檔案已存在，要覆蓋它嗎？</source>
        <translation>%1 already exists. Replace it?</translation>
    </message>
</context>
<context>
    <name>TagEditDialog</name>
    <message>
        <source>編輯標籤 - %1</source>
        <translation>Edit tags - %1</translation>
    </message>
    <message>
        <source>編輯標籤 - %1 首歌曲</source>
        <translation>Edit tags - %1 songs</translation>
    </message>
    <message>
        <source>（多個值）</source>
        <translation>(several values)</translation>
    </message>
    <message>
        <source>%1：檔案是唯讀的</source>
        <translation>%1: the file is read-only</translation>
    </message>
    <message>
        <source>%1：無法寫入（%2）</source>
        <translation>%1: cannot write (%2)</translation>
    </message>
</context>
<context>
    <name>clsPlayList</name>
    <message>
        <source>播放清單</source>
        <translation>Playlist</translation>
    </message>
    <message>
        <source>已超過程式所允許的播放清單限制，建議您整理一下播放清單</source>
        <translation>The player holds no more playlists; consider tidying up your playlists.</translation>
    </message>
</context>
<context>
    <name>frmMain</name>
    <message>
        <source>歌詞</source>
        <translation>Lyrics</translation>
    </message>
    <message>
        <source>搜尋目前的播放清單</source>
        <translation>Search this playlist</translation>
    </message>
    <message>
        <source>搜尋</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>播放清單名稱</source>
        <translation>Playlist name</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>播放位置</source>
        <translation>Playback position</translation>
    </message>
    <message>
        <source>播放清單分頁</source>
        <translation>Playlist tabs</translation>
    </message>
    <message>
        <source>卡啦 OK 模式</source>
        <translation>Karaoke mode</translation>
    </message>
    <message>
        <source>延遲半秒</source>
        <translation>Half a second later</translation>
    </message>
    <message>
        <source>提前半秒</source>
        <translation>Half a second earlier</translation>
    </message>
    <message>
        <source>播 放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暫 停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停 止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>上一首</source>
        <translation>Prev</translation>
    </message>
    <message>
        <source>下一首</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>等化器</source>
        <translation>EQ</translation>
    </message>
    <message>
        <source>選 單</source>
        <translation>Menu</translation>
    </message>
    <message>
        <source>關閉循環</source>
        <translation>No loop</translation>
    </message>
    <message>
        <source>單曲播放</source>
        <translation>Repeat 1</translation>
    </message>
    <message>
        <source>循環播放</source>
        <translation>Loop all</translation>
    </message>
    <message>
        <source>隨機播放</source>
        <translation>Shuffle</translation>
    </message>
    <message>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>暫停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>停止播放</source>
        <translation>Stop playback</translation>
    </message>
    <message>
        <source>播放上一首</source>
        <translation>Play the previous song</translation>
    </message>
    <message>
        <source>播放下一首</source>
        <translation>Play the next song</translation>
    </message>
    <message>
        <source>切換播放模式</source>
        <translation>Switch the play mode</translation>
    </message>
    <message>
        <source>選擇等化器</source>
        <translation>Choose an equalizer preset</translation>
    </message>
    <message>
        <source>開啟主選單</source>
        <translation>Open the main menu</translation>
    </message>
    <message>
        <source>最小化視窗</source>
        <translation>Minimize window</translation>
    </message>
    <message>
        <source>最大化視窗</source>
        <translation>Maximize window</translation>
    </message>
    <message>
        <source>結束程式</source>
        <translation>Quit the player</translation>
    </message>
    <message>
        <source>隱藏到系統匣</source>
        <translation>Hide to the tray</translation>
    </message>
    <message>
        <source>還原視窗</source>
        <translation>Restore window</translation>
    </message>
    <message>
        <source>加入檔案</source>
        <translation>Add files</translation>
    </message>
    <message>
        <source>加入資料夾</source>
        <translation>Add folder</translation>
    </message>
    <message>
        <source>全部清除</source>
        <translation>Clear all</translation>
    </message>
    <message>
        <source>復原</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>選項</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>播放時顯示桌面通知</source>
        <translation>Desktop notification for each song</translation>
    </message>
    <message>
        <source>在進度列上顯示頻譜效果</source>
        <translation>Spectrum on the seek bar</translation>
    </message>
    <message>
        <source>歌詞轉為繁體</source>
        <translation>Lyrics in Traditional characters</translation>
    </message>
    <message>
        <source>保留標籤的大小寫</source>
        <translation>Keep the tags&apos; capitals</translation>
    </message>
    <message>
        <source>設定音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>顯示視窗</source>
        <translation>Show window</translation>
    </message>
    <message>
        <source>結束</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>新增播放清單</source>
        <translation>New playlist</translation>
    </message>
    <message>
        <source>刪除播放清單</source>
        <translation>Delete playlist</translation>
    </message>
    <message>
        <source>儲存播放清單</source>
        <translation>Save playlist</translation>
    </message>
    <message>
        <source>同步資料夾…</source>
        <translation>Sync with a folder…</translation>
    </message>
    <message>
        <source>停止同步</source>
        <translation>Stop syncing</translation>
    </message>
    <message>
        <source>資料夾太多，無法即時監看：每 %1 秒重新掃描</source>
        <translation>Too many folders to watch: rescanned every %1 s</translation>
    </message>
    <message>
        <source>您確定要刪除這個播放清單嗎？</source>
        <translation>Are you sure you want to delete this playlist?</translation>
    </message>
    <message>
        <source>M3U8 (UTF-8)播放清單|*.m3u8</source>
        <translation>M3U8 (UTF-8) playlist|*.m3u8</translation>
    </message>
    <message>
        <source>儲存 ( %1 )</source>
        <translation>Save ( %1 )</translation>
    </message>
    <message>
        <source>播放 &gt; %1</source>
        <translation>Playing &gt; %1</translation>
    </message>
    <message>
        <source>重設時間</source>
        <translation>Reset timing</translation>
    </message>
    <message>
        <source>桌面歌詞</source>
        <translation>Desktop lyrics</translation>
    </message>
    <message>
        <source>解除鎖定桌面歌詞</source>
        <translation>Unlock desktop lyrics</translation>
    </message>
    <message>
        <source>顯示翻譯</source>
        <translation>Show translations</translation>
    </message>
    <message>
        <source>鎖定桌面歌詞</source>
        <translation>Lock desktop lyrics</translation>
    </message>
    <message>
        <source>字型放大</source>
        <translation>Larger font</translation>
    </message>
    <message>
        <source>字型縮小</source>
        <translation>Smaller font</translation>
    </message>
    <message>
        <source>配色</source>
        <translation>Colours</translation>
    </message>
    <message>
        <source>主題配色</source>
        <translation>Theme colours</translation>
    </message>
    <message>
        <source>藍白</source>
        <translation>Blue and white</translation>
    </message>
    <message>
        <source>金黃</source>
        <translation>Gold</translation>
    </message>
    <message>
        <source>雙行顯示</source>
        <translation>Two lines</translation>
    </message>
    <message>
        <source>關閉桌面歌詞</source>
        <translation>Close desktop lyrics</translation>
    </message>
</context>
<context>
    <name>frmPlayList</name>
    <message>
        <source>標題</source>
        <translation>Title</translation>
    </message>
    <message>
        <source>歌手</source>
        <translation>Artist</translation>
    </message>
    <message>
        <source>專輯</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>時間</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>將歌曲、資料夾或播放清單拖放到這裡，或從 選 單 → 加入檔案 / 加入資料夾</source>
        <translation>Drop songs, folders or playlists here, or use Menu → Add files / Add folder</translation>
    </message>
    <message>
        <source>正在播放</source>
        <translation>Now playing</translation>
    </message>
    <message>
        <source>清除佇列</source>
        <translation>Clear queue</translation>
    </message>
    <message>
        <source>佇列 %1</source>
        <translation>Queue %1</translation>
    </message>
    <message>
        <source>空的檔案，無法播放</source>
        <translation>Empty file, cannot play</translation>
    </message>
    <message>
        <source>無法解碼，不是可播放的歌曲</source>
        <translation>Cannot decode: not a playable song</translation>
    </message>
    <message>
        <source>找不到檔案</source>
        <translation>File not found</translation>
    </message>
    <message>
        <source>略過 &gt; %1：%2</source>
        <translation>Skipped &gt; %1: %2</translation>
    </message>
    <message>
        <source>播放 &gt; %1</source>
        <translation>Playing &gt; %1</translation>
    </message>
    <message>
        <source>下一首 &gt; %1</source>
        <translation>Next &gt; %1</translation>
    </message>
    <message>
        <source>加入檔案 ...</source>
        <translation>Add files ...</translation>
    </message>
    <message>
        <source>略過：%1</source>
        <translation>Skipped: %1</translation>
    </message>
    <message>
        <source>移動至播放</source>
        <translation>Go to the playing song</translation>
    </message>
    <message>
        <source>移動至預約</source>
        <translation>Go to the next song</translation>
    </message>
    <message>
        <source>加入佇列</source>
        <translation>Add to queue</translation>
    </message>
    <message>
        <source>測量音量</source>
        <translation>Measure loudness</translation>
    </message>
    <message>
        <source>編輯標籤</source>
        <translation>Edit tags</translation>
    </message>
    <message>
        <source>以其他編碼重新讀取</source>
        <translation>Re-read as</translation>
    </message>
</context>
</TS>
