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
#include "app/Settings.h"
#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "controls/ModMenu.h"
#include "controls/ModTextMove.h"
#include "controls/PictureBox.h"
#include "desktop/IDesktopPlayer.h"
#include "info/FolderPictureCache.h"
#include "info/LoudnessStore.h"
#include "info/LrcState.h"
#include "model/clsItem.h"
#include "playback/ModEqualizer.h"
#include "playback/SeekBarText.h"
#include "storage/EncodingChoices.h"
#include "windows/DialogSeams.h"
#include "windows/IMainWindow.h"
#include "windows/LoudnessDialog.h"
#include "windows/MenuCommand.h"

class PictureBox;
class clsProgress;
class clsTextEdit;
class clsNotifyIcon;
class clsPlayList;
class frmPlayList;
class DatabaseAutoSave;
class FolderSync;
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
class KeyboardPath;
class LyricAnnouncer;

// The lyric panel: rows of 20 pixels drawn when exposed, and the red highlight over the current
// row, clipped to its own width.
class LrcPanel;
class LyricsReader;

class frmMain : public QWidget, public IMainWindow, public IDesktopPlayer {
  Q_OBJECT
 public:
  // Form_Load runs in the constructor; ok() is false when the audio library could not start.
  // The database and the plug-ins come from `folders`; without them, from a portable copy in the
  // folder of `settings`' file. `settings` outlives the window.
  explicit frmMain(Settings& settings, QWidget* parent = nullptr);
  frmMain(Settings& settings, const DataFolders& folders, QWidget* parent = nullptr);
  // With the player's audio session, made in main; the others make one of their own.
  frmMain(Settings& settings, const DataFolders& folders, AudioSession& audio, QWidget* parent = nullptr);
  ~frmMain() override;
  bool ok() const { return m_ok; }
  // How long after a hide to the tray the icon must be visible, or the window comes back.
  static constexpr int kTrayCheckMs = 1000;
  // The transport buttons 0..7 at the bottom, the window buttons 8..11 at the top right.
  static constexpr int kButtonCount = 12;

  // --- IMainWindow ---
  Settings& settings() override { return m_settings; }
  AudioSession& audio() override { return m_audio; }
  DialogSeams& dialogs() override { return m_dialogs; }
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
  ModMenu& Menu() override { return m_menu; }
  ModTextMove& TextMove() override { return m_textMove; }
  void MeasureLoudness(const std::vector<ItemPtr>& songs) override;
  void EditTags(const std::vector<ItemPtr>& songs) override;
  // The loudness the player measured, which ReplayGain uses for songs without gains.
  LoudnessStore& Loudness() { return *m_loudness; }
  // The open 測量音量 dialog, null when none is.
  LoudnessDialog* OpenLoudnessDialog() const { return m_loudnessDialog; }
  // modLrc: the playing song's lyrics, as every view of them reads them.
  modLrc::LrcState& Lyrics() { return m_lrc; }
  // Every record of `paths` read again from its file, and what shows them.
  void SongsChanged(const QStringList& paths);
  void ShowInformation(const QString& text) override;
  void QueueChanged() override;
  QString EncodingChoice(const QString& file) const override;
  void ChooseEncoding(const QString& file, const QString& encoding) override;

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
  static constexpr int kDesktopLyricsId = MenuCommand::DesktopLyrics;
  // The item that unlocks them (shown while they are locked).
  static constexpr int kUnlockDesktopLyricsId = MenuCommand::UnlockDesktopLyrics;
  // Opens or closes the desktop lyrics window (kept in [Setting] DesktopLyrics).
  void ToggleDesktopLyrics();
  void SetDesktopLyricsLocked(bool locked);
  void ShowDesktopLyricsMenu(const QPoint& globalPos);
  // The current menu's desktop lyrics entries, under the pointer, offer the locked lyrics' unlock
  // control.
  void OfferDesktopUnlockOnHover();
  // The window follows the screens: its place for the new layout, or kept on a screen that is
  // there. `screens` are the available areas, the primary first.
  void ScreensChanged(const QList<QRect>& screens);
  DesktopLyrics* DesktopLyricsWindow() const { return m_desktop.get(); }

  // --- ticks ---
  void tmrSong_Timer();
  void tmrLyrics_Timer();
  // The next playback and lyric ticks come soon (the position jumped, the seek bar came into view).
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
  KeyboardPath* Keys() const { return m_keys; }
  LyricAnnouncer* LyricsAnnouncer() const { return m_lyricsAnnouncer; }
  QWidget* LyricPanel() const;
  QWidget* LyricOverlay() const;
  const MainLayout::Areas& Areas() const { return m_areas; }
  QTimer& SongTimer() { return m_tmrSong; }
  QTimer& LyricsTimer() { return m_tmrLyrics; }
  QTimer& CaptionTimer() { return m_timer1; }
  DatabaseAutoSave* AutoSave() const { return m_autoSave.get(); }
  FolderSync* Sync() const { return m_folderSync.get(); }
  // The playing folder's picture, shared with whoever else shows the playing song's picture.
  FolderPictureCache& FolderPictures() { return m_folderPictures; }
  bool Paused() const { return m_paused; }
  bool PlayingCue() const { return m_playingCue; }
  int RenameIndex() const { return m_renameIndex; }
  QString NowFullTitle, NowTitle, NowArtist, NowAlbum, NowTrack;
  bool ExitRequested = false;

  // --- the desktop: command line, later starts, media controls (IDesktopPlayer) ---
  // Adds the paths to the active page as a drop of them adds them; the first added song plays.
  void OpenPaths(const QStringList& paths) override;
  // Shows, restores and raises the window, also from the tray or minimised.
  void RaiseWindow() override;
  // Jumps to `seconds` inside the playing track, as the seek bar does.
  void SeekTo(double seconds) override;
  // The play mode as the play-mode button sets it (written to Setting.ini); the button shows
  // the new caption at its next redraw.
  void SetPlayMode(int mode);
  // The volume as the tray's volume entries set it (through the volume bar).
  void SetVolumeLevel(int volume) override;
  double TrackPosition() const override;  // seconds inside the playing track
  double TrackLength() const override;    // seconds; 0 when nothing plays
  ItemPtr NowItem() const override { return m_nowItem; }
  int ActiveListCount() const override;
  QString LyricsText() const override;
  void Play() override;
  void Pause() override;
  void Stop() override;
  void Next() override;
  void Previous() override;
  State PlaybackState() const override;
  int Volume() const override { return m_settings.SavedVolume; }
  int LoopIndex() const override { return m_settings.LoopIndex; }
  void SetLoopIndex(int mode) override;
  void Quit() override;
  bool SongOpen() const override;
  void FollowChanges(std::function<void()> changed, std::function<void()> jumped) override;
  void FollowAnnouncements(std::function<void()> started) override;

  // Saves every playlist now, as at exit.
  bool SaveDatabase();
  // Writes the play-next queues to their file when they differ from what it holds.
  void SaveQueue();
  // The same for the folders the playlists follow.
  void SaveWatchedFolders();
  // Playlist `tab` follows `folder` too (its songs are added as a folder add gives them), or no
  // longer does; the binding is saved at once.
  void WatchFolder(int tab, const QString& folder);
  void UnwatchFolder(int tab, const QString& folder);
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
  bool focusNextPrevChild(bool next) override;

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
  // The song tick runs at the spectrum's pace and shows the lyrics' moves too.
  bool SongTickPacesLyrics() const;
  void LyricMouse(int button);
  void LyricDoubleClick(int row);
  // The song's lyric shift is the one the user left it with.
  void KeepLyricShift();
  // Lyrics just shown take the shift the user gave their song.
  void KeepSongShift();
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
  // The settings the layers below read from their own state, given them again at each change.
  void ApplySettings();

  frmMain(Settings& settings, const DataFolders& folders, std::unique_ptr<AudioSession> own,
          AudioSession* audio, QWidget* parent);

  Settings& m_settings;
  DataFolders m_folders;
  EncodingChoices m_encodingChoices;
  // modLrc: the playing song's lyrics, shown by the panel, the desktop lyrics and the desktop's
  // queries; made before the reader that fills them.
  modLrc::LrcState m_lrc;
  // The lyrics file and song of the last lyrics load, read again when the song's encoding changes.
  QString m_lyricPath, m_lyricSong;
  QString m_lyricTrack;  // the CUE track of m_lyricSong that plays, empty for a whole file
  std::unique_ptr<AudioSession> m_ownAudio;  // when none was handed in
  AudioSession& m_audio;
  // audio/playback: the equaliser on the session's streams
  ModEqualizer m_equalizer;
  // dialogs: the stand-ins for the modal dialogs and pickers
  DialogSeams m_dialogs;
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
  std::unique_ptr<LyricsReader> m_lyrics;
  std::unique_ptr<FolderSync> m_folderSync;
  QByteArray m_watchedBytes;  // what the followed-folders file holds
  std::unique_ptr<LoudnessStore> m_loudness;
  QPointer<LoudnessDialog> m_loudnessDialog;
  QDBusServiceWatcher* m_trayWatcher = nullptr;
  WindowMoveStarter* m_moveStarter = nullptr;
  KeyboardPath* m_keys = nullptr;
  LyricAnnouncer* m_lyricsAnnouncer = nullptr;
  QTimer m_tmrSong, m_tmrLyrics, m_timer1;
  QTimer m_trayCheck;       // after a hide to the tray: is the icon to be seen?
  QTimer m_queueSave;       // a burst of queue changes is written once
  QByteArray m_queueBytes;  // what the queue file holds
  bool m_trayCheckFromNormal = false;
  MainLayout::Areas m_areas = MainLayout::DesignAreas();
  std::function<void()> m_takeSnapshot;  // the auto-save's first look at the database, once painted
  ItemPtr m_nowItem;                     // the record of the song playing, kept for the desktop's queries
  QRect m_normalGeometry;                // the last normal-state geometry, kept for a save from the tray
  FolderPictureCache m_folderPictures;
  SeekBarText m_seekText;
  std::unique_ptr<LyricShifts> m_shifts;
  std::unique_ptr<DesktopLyrics> m_desktop;
  QString m_desktopLayout;  // the screen layout the window's place belongs to
  // The current line's width in the lyric font, measured once per line rather than per tick.
  const modLrc::LrcLine* m_sweepLine = nullptr;
  double m_sweepLineWidth = 0;
  // ModMenu and ModTextMove: the pop-up menus and the title strip's caption.
  ModMenu m_menu;
  ModTextMove m_textMove;
};
