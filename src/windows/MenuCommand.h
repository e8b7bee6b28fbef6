#pragma once
// The identifiers of the main window's pop-up menus, one table: what ModMenu::MenuShow returns
// for each entry. 0 is a dismissed menu (and a separator). Each menu has its own range, so that an
// identifier names one command wherever it is read.

namespace MenuCommand {

enum : int {
  // The main menu (選單) and its options submenu.
  AddFiles = 1,
  AddFolder = 2,
  ClearList = 3,
  Notifications = 4,  // MSN
  Spectrum = 5,       // Vis
  LyricsTraditional = 20,
  KeepTagCase = 21,
  ShowTranslation = 22,
  // 桌面歌詞 and 解除鎖定桌面歌詞: the same identifiers in the main, tray and lyric menus, clear of
  // every range of the three.
  DesktopLyrics = 23,
  UnlockDesktopLyrics = 24,
  Undo = 30,        // 復原: the last removal taken back
  OnOffFirst = 40,  // the on/off playback options, in the order of their table
  OnOffEnd = 60,
  ReplayGainFirst = 61,  // + mode 0 off, 1 track, 2 album
  LanguageFirst = 64,    // + UiLanguage::Choices(): automatic, then each language
  DeviceFirst = 70,      // the default device, then each device in the system's order

  // The tray menu: 1 .. 11 set the volume to 0 %, 10 % .. 100 %.
  VolumeFirst = 1,
  VolumeLast = 11,
  TrayStop = 12,
  TrayPause = 13,
  TrayPlay = 14,
  TrayPrevious = 15,
  TrayNext = 16,
  TrayShowWindow = 17,
  TrayExit = 18,

  // The tab menu.
  NewList = 1,
  DeleteList = 2,
  SaveList = 3,
  WatchFolder = 4,     // 同步資料夾…
  UnwatchFirst = 100,  // + the index of the folder among the tab's followed folders

  // The row menu of a playlist page, and its 以其他編碼重新讀取 submenu: RereadFirst + the index
  // of the encoding in kLegacyEncodings, up to RereadEnd.
  ShowPlaying = 1,    // 移動至播放
  ShowFollowing = 2,  // 移動至預約
  AddToQueue = 3,     // 加入佇列
  ClearQueue = 4,     // 清除佇列
  MeasureLoudness = 5,
  EditTags = 6,
  RereadFirst = 11,
  RereadEnd = 30,
};

}  // namespace MenuCommand
