#pragma once
// The main window: title strip with the scrolling caption and the window buttons, the song area
// (text, album art or lyrics), seek and volume bars, the tab strip with the playlist area, the
// search box and the transport buttons. It owns the three ticks that drive playback.

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "app/DataFolders.h"
#include "app/MainLayout.h"
#include "audio/AudioLibrary.h"
#include "controls/PictureBox.h"
#include "info/FolderPictureCache.h"
#include "model/clsItem.h"
#include "playback/SeekBarText.h"
#include "windows/IMainWindow.h"

class PictureBox;
class clsProgress;
class clsTextEdit;
class clsNotifyIcon;
class clsPlayList;
class frmPlayList;
class DatabaseAutoSave;
namespace ModDatabase {
struct Contents;
struct Startup;
}  // namespace ModDatabase
class QDBusServiceWatcher;
class QKeyEvent;
class WindowMoveStarter;
class DesktopLyrics;
class LyricShifts;
namespace modLrc {
struct LrcFrame;
struct LrcLine;
}  // namespace modLrc

// The lyric panel: rows of 20 pixels drawn when exposed, and the red highlight over the current
// row, clipped to its own width.
class LrcPanel;

class frmMain : public QWidget, public IMainWindow {
  Q_OBJECT
 public:
  // Form_Load runs in the constructor; ok() is false when the audio library could not start.
  // The database and the plug-ins come from `folders`; without them, from a portable copy in
  // ModSetting::ProgramFolder.
  explicit frmMain(QWidget* parent = nullptr);
  explicit frmMain(const DataFolders& folders, QWidget* parent = nullptr);
  ~frmMain() override;
  bool ok() const { return m_ok; }
  // How long after a hide to the tray the icon must be visible, or the window comes back.
  static constexpr int kTrayCheckMs = 1000;

  // --- IMainWindow ---
  void HideAlbumArt() override;
  void SetPlayingCue(bool cue) override;
  void ShowAlbumArt(const QString& file) override;
  void SetNowPlaying(const clsItem& entry) override;
  void SendNowPlaying(const QString& fullTitle) override;
  void StartPlaybackTimers() override;
  void EnableSeekBar(bool spectrum) override;
  void ShowPauseButton() override;
  void DrawSongInfo() override;
  void SetWindowTitle(const QString& title) override;
  void SetIconTip(const QString& tip) override;
  bool LyricsLoaded() const override;
  void EmptySearch() override;
  int PopupMenu(QWidget* owner, const QVector<std::pair<QString, int>>& items) override;
  void ShowInformation(const QString& text) override;

  // --- display ---
  void Form_Resize();
  void ShowIdle() override;
  void ToggleWindow();
  void RestoreWindowPlacement();
  void SaveWindowPlacement();
  double TwipsPerPixel() const;
  QRect AvailableArea() const;  // the free area of the window's screen, pixels
  bool Maximised() const;       // maximised on the screen, not merely asked to be

  // --- buttons and menus ---
  enum class Look { Normal, Hover, Pressed };
  void DrawButton(int index, Look look);
  void cmdPlay_Click(int index);
  void ShowMainMenu();
  void ShowTrayMenu();
  void ShowEqualizerMenu();
  void ShowTabMenu();
  void SaveTab(int tab);
  void BeginRename(int tab);

  // --- desktop lyrics ---
  // The menu item that opens and closes them, in every menu that has it.
  static constexpr int kDesktopLyricsId = 40;
  // The item that unlocks them (shown while they are locked).
  static constexpr int kUnlockDesktopLyricsId = 41;
  // Opens or closes the desktop lyrics window (kept in [Setting] DesktopLyrics).
  void ToggleDesktopLyrics();
  void SetDesktopLyricsLocked(bool locked);
  void ShowDesktopLyricsMenu(const QPoint& globalPos);
  // The window follows the screens: its place for the new layout, or kept on a screen that is
  // there. `screens` are the available areas, the primary first.
  void ScreensChanged(const QList<QRect>& screens);
  DesktopLyrics* DesktopLyricsWindow() const { return m_desktop.get(); }

  // --- ticks ---
  void tmrSong_Timer();
  void tmrLyrics_Timer();
  // The next playback tick comes soon (the position jumped, the seek bar came into view).
  void WakeSongTimer();

  // --- for the tests and the shell ---
  PictureBox* Button(int index) const { return m_cmd[index]; }
  PictureBox* SongArea() const { return m_picSong; }
  PictureBox* ImageArea() const { return m_picImage; }
  PictureBox* TitleStrip() const { return m_picMain; }
  PictureBox* Tabs() const { return m_picTabs; }
  PictureBox* PlayListArea() const { return m_picPlayList; }
  PictureBox* RenameBox() const { return m_picText; }
  clsProgress* SeekBar() const { return m_sliderH.get(); }
  clsProgress* VolumeBar() const { return m_sliderVolH.get(); }
  clsTextEdit* SearchBox() const { return m_txtSearch.get(); }
  clsTextEdit* RenameEdit() const { return m_txtEdit.get(); }
  clsNotifyIcon* TrayIcon() const { return m_icon.get(); }
  clsPlayList* PlayList() const { return m_playList.get(); }
  WindowMoveStarter* MoveStarter() const { return m_moveStarter; }
  QWidget* LyricPanel() const;
  QWidget* LyricOverlay() const;
  const MainLayout::Areas& Areas() const { return m_areas; }
  QTimer& SongTimer() { return m_tmrSong; }
  QTimer& LyricsTimer() { return m_tmrLyrics; }
  QTimer& CaptionTimer() { return m_timer1; }
  DatabaseAutoSave* AutoSave() const { return m_autoSave.get(); }
  // The playing folder's picture, shared with whoever else shows the playing song's picture.
  FolderPictureCache& FolderPictures() { return m_folderPictures; }
  bool Paused() const { return m_paused; }
  bool PlayingCue() const { return m_playingCue; }
  int RenameIndex() const { return m_renameIndex; }
  QString NowFullTitle, NowTitle, NowArtist, NowAlbum, NowTrack;
  bool ExitRequested = false;

  // --- the desktop: command line, later starts, media controls ---
  // Adds the paths to the active page as a drop of them adds them; the first added song plays.
  void OpenPaths(const QStringList& paths);
  // Shows, restores and raises the window, also from the tray or minimised.
  void RaiseWindow();
  // Jumps to `seconds` inside the playing track, as the seek bar does.
  void SeekTo(double seconds);
  // The play mode as the play-mode button sets it (written to Setting.ini); the button shows
  // the new caption at its next redraw.
  void SetPlayMode(int mode);
  // The volume as the tray's volume entries set it (through the volume bar).
  void SetVolumeLevel(int volume);
  double TrackPosition() const;  // seconds inside the playing track
  double TrackLength() const;    // seconds; 0 when nothing plays
  ItemPtr NowItem() const { return m_nowItem; }
  int ActiveListCount() const;

  // Saves every playlist now, as at exit.
  bool SaveDatabase();
  // Every playlist replaced by the stored ones (the last complete copy the user went back to).
  void RestorePlaylists(const ModDatabase::Contents& stored);
  // The shell restarted its tray: the icon returns if the window lives there.
  void TrayRestarted();

 signals:
  // The song, the playing state, the play mode or the volume may have changed.
  void PlayerChanged();
  // The position jumped (a seek, a repeat).
  void PositionJumped();
  // A new song started while the desktop notification option is on.
  void NotifySong();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CreateChildren();
  void Form_MouseDown(int button);
  void ButtonMouseDown(int index);
  void ButtonMouseMove(int index, double x, double y);
  void ButtonMouseUp(int index);
  void ButtonClick(int index);
  void SetButtonTips();
  void RedrawSongArea();
  void LoadLyricsPanel();
  void LayoutLyrics();
  // The panel and the highlight at the play position, as a tick shows them (also when paused).
  void ShowLyricsFrame();
  void LyricMouse(int button);
  void LyricDoubleClick(int row);
  // The song's lyric shift is the one the user left it with.
  void KeepLyricShift();
  // What the desktop lyrics show for the playing song: the line at `frame` (nothing: before
  // the first line), or the song's text without timed lyrics; hidden when nothing plays.
  void UpdateDesktopLyrics(const modLrc::LrcFrame* frame = nullptr);
  void CreateDesktopLyrics();
  void SaveDesktopPlace();
  QList<QRect> ScreenAreas() const;
  void Form_Unload();
  // `found`: what the start-up read from the database file.
  void SetupAutoSave(const ModDatabase::Startup& found);
  void PrepareFollowing(AudioLibrary::Handle stream, double pos);
  void SaveResume();
  void RestoreResume();
  void ScheduleSongTick();
  void WatchTray();

  // the active playlist page
  frmPlayList* ActivePage() const;
  bool WindowKey(QWidget* receiver, QKeyEvent* event);

  bool m_ok = true;
  DataFolders m_folders;
  bool m_keepBackup = false;  // the database's last complete copy stays until a load reads the file whole
  bool m_paused = false;
  bool m_buttonDown = false;
  bool m_playingCue = false;
  // The last tick's stream and position: a looping stream that went round shows as a jump back.
  AudioLibrary::Handle m_tickStream = 0;
  double m_tickPos = 0;
  bool m_unloaded = false;
  bool m_sizing = false;
  bool m_minimisedForTray = false;  // minimised by the tray command on a desktop without a tray
  bool m_maximisedGlyph = false;    // button 9 shows the restore glyph
  int m_renameIndex = -2;
  QPointer<PictureBox> m_picMain, m_picSong, m_picImage, m_picSliderH, m_picSliderVolH, m_picTabs,
      m_picPlayList, m_picSearch, m_picBarSize, m_picText;
  std::array<PictureBox*, 12> m_cmd{};
  LrcPanel* m_fraLrc = nullptr;
  std::unique_ptr<clsProgress> m_sliderH, m_sliderVolH;
  std::unique_ptr<clsTextEdit> m_txtEdit, m_txtSearch;
  std::unique_ptr<clsNotifyIcon> m_icon;
  std::unique_ptr<clsPlayList> m_playList;
  std::unique_ptr<DatabaseAutoSave> m_autoSave;
  QDBusServiceWatcher* m_trayWatcher = nullptr;
  WindowMoveStarter* m_moveStarter = nullptr;
  QTimer m_tmrSong, m_tmrLyrics, m_timer1;
  QTimer m_trayCheck;  // after a hide to the tray: is the icon to be seen?
  bool m_trayCheckFromNormal = false;
  MainLayout::Areas m_areas = MainLayout::DesignAreas();
  std::function<void()> m_takeSnapshot;  // the auto-save's first look at the database, once painted
  ItemPtr m_nowItem;                     // the record of the song playing, kept for the desktop's queries
  QRect m_normalGeometry;                // the last normal-state geometry, kept for a save from the tray
  FolderPictureCache m_folderPictures;
  SeekBarText m_seekText;
  std::unique_ptr<LyricShifts> m_shifts;
  QString m_lyricSong;  // the song whose lyrics are loaded: its shift's key
  std::unique_ptr<DesktopLyrics> m_desktop;
  QString m_desktopLayout;  // the screen layout the window's place belongs to
  // The current line's width in the lyric font, measured once per line rather than per tick.
  const modLrc::LrcLine* m_sweepLine = nullptr;
  double m_sweepLineWidth = 0;
};
