#pragma once
// What the playlist pages, the tab strip and the play sequencing need from the main window.
//
// frmMain implements it and hands itself to its tab strip, whose pages reach it from there; tests
// hand a fake to a strip or a page. Every caller tolerates having none: then nothing of the main
// window's display changes, no message box is shown.

#include <QString>
#include <QVector>
#include <memory>
#include <utility>
#include <vector>

class AudioSession;
class ModMenu;
class ModTextMove;
struct DialogSeams;
class QWidget;
class Settings;
class clsItem;

class IMainWindow {
 public:
  virtual ~IMainWindow() = default;

  // --- a song starts (nPlaySoung, in the order it calls them) ---
  // Clears the album-art picture and hides it.
  virtual void HideAlbumArt() = 0;
  // The started entry's Cue flag, read by the playback clock.
  virtual void SetPlayingCue(bool cue) = 0;
  // Looks the album art of a song up and shows it (called when the song has no lyrics).
  virtual void ShowAlbumArt(const QString& file) = 0;
  // NowArtist, NowAlbum, NowTitle, NowTrack and NowFullTitle from the started entry.
  virtual void SetNowPlaying(const clsItem& entry) = 0;
  // The desktop notification of the new song (only called when MSN is 1).
  virtual void SendNowPlaying(const QString& fullTitle) = 0;
  // Starts the playback clock tmrSong and the lyric tick tmrLyrics.
  virtual void StartPlaybackTimers() = 0;
  // Seek bar: Enabled true; EnabledVis = spectrum.
  virtual void EnableSeekBar(bool spectrum) = 0;
  // Hides the play button cmdPlay(0) and shows the pause button cmdPlay(1).
  virtual void ShowPauseButton() = 0;
  virtual void DrawSongInfo() = 0;
  virtual void SetWindowTitle(const QString& title) = 0;
  // The tray icon's tip text.
  virtual void SetIconTip(const QString& tip) = 0;
  // True when the lyrics of the song just started were loaded (LrcLoaded).
  virtual bool LyricsLoaded() const = 0;
  // Nothing in the list would play: the idle display, as the stop button leaves it.
  virtual void ShowIdle() = 0;

  // --- services ---
  // The player's settings (the play mode, notifications, the spectrum, the pickers' folder).
  virtual Settings& settings() = 0;
  // The player's audio from song to song: the stream prepared to follow, the ReplayGain choice.
  virtual AudioSession& audio() = 0;
  // Stand-ins for its modal dialogs and the pickers (empty in the player).
  virtual DialogSeams& dialogs() = 0;
  // Empties the search box (its change then filters the active page with an empty text).
  virtual void EmptySearch() = 0;
  // An information message box owned by the main window, the application title as caption.
  virtual void ShowInformation(const QString& text) = 0;
  // A pop-up menu of (text, identifier) items at the mouse cursor, owned by `owner`; waits for
  // the choice and returns its identifier, 0 when dismissed. (The pages build theirs with Menu(),
  // whose show hook serves tests.)
  virtual int PopupMenu(QWidget* owner, const QVector<std::pair<QString, int>>& items) = 0;
  // What the pop-up menus are built with.
  virtual ModMenu& Menu() = 0;
  // The title strip's caption, which names the song started, the next one and the files passed over.
  virtual ModTextMove& TextMove() = 0;
  // A page's play-next queue changed (kept across restarts by whoever keeps it).
  virtual void QueueChanged() {}

  // --- the rows' menu ---
  // 測量音量 over these songs' records, and 編輯標籤 of them.
  virtual void MeasureLoudness(const std::vector<std::shared_ptr<clsItem>>& songs) { (void)songs; }
  virtual void EditTags(const std::vector<std::shared_ptr<clsItem>>& songs) { (void)songs; }

  // --- the encoding chosen for one song (the row menu's 以其他編碼重新讀取) ---
  // The encoding kept for `file`'s tags and lyrics, empty when none was chosen.
  virtual QString EncodingChoice(const QString& file) const {
    (void)file;
    return QString();
  }
  // Keeps `encoding` for `file` and reads its lyrics again when it is the song that plays.
  virtual void ChooseEncoding(const QString& file, const QString& encoding) {
    (void)file;
    (void)encoding;
  }
};

// The application's title text, used in message-box captions, the window title and tray tip.
QString AppTitleText();
