<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_TW" sourcelanguage="zh_TW">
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
        <translation>用法：sonvale [--help] [--version] [路徑...]

播放音樂。每個路徑（歌曲、資料夾、M3U、M3U8 或 PLS 播放清單、CUE 檔）都像拖放這些路徑一樣
加入目前的播放清單，並播放第一首加入的歌曲。同一個資料夾已有播放器在執行時，路徑會交給它。

  -h, --help     顯示這段說明
      --version  顯示版本
</translation>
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
</TS>
