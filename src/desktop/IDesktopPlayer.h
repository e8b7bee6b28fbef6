#pragma once
// What the desktop (media keys, MPRIS clients) may ask of the player: the transport, seeking,
// volume, the play mode, opening files, raising and quitting, the song now playing, and word of
// changes. The main window implements it; tests hand in a fake.

#include <QStringList>
#include <functional>

#include "model/clsItem.h"

class IDesktopPlayer {
 public:
  enum class State { Stopped, Playing, Paused };
  virtual ~IDesktopPlayer() = default;

  // The buttons' own actions.
  virtual void Play() = 0;
  virtual void Pause() = 0;
  virtual void Stop() = 0;
  virtual void Next() = 0;
  virtual void Previous() = 0;
  virtual State PlaybackState() const = 0;

  virtual double TrackPosition() const = 0;  // seconds inside the playing track
  virtual double TrackLength() const = 0;    // seconds; 0 when nothing plays
  virtual void SeekTo(double seconds) = 0;

  virtual int Volume() const = 0;  // 0 .. 10000
  virtual void SetVolumeLevel(int volume) = 0;
  virtual int LoopIndex() const = 0;  // PlayMode
  // The play mode as the play-mode button sets it (stored), the button redrawn.
  virtual void SetLoopIndex(int mode) = 0;

  virtual void OpenPaths(const QStringList& paths) = 0;
  virtual void RaiseWindow() = 0;
  virtual void Quit() = 0;  // as the exit command; may end the event loop

  // The song shown as playing (null when none) and whether a stream is open for it.
  virtual ItemPtr NowItem() const = 0;
  virtual bool SongOpen() const = 0;
  virtual int ActiveListCount() const = 0;
  // The playing song's lyrics as plain text, each translation under its line; empty when none.
  virtual QString LyricsText() const = 0;

  // `changed` runs whenever the song, state, mode or volume may have changed; `jumped` when the
  // position jumped (a seek, a repeat).
  virtual void FollowChanges(std::function<void()> changed, std::function<void()> jumped) = 0;
  // `started` runs when a new song starts that the desktop announces (the notification option on).
  virtual void FollowAnnouncements(std::function<void()> started) = 0;
};
