#include "app/PlaybackClock.h"

#include <algorithm>
#include <cmath>

#include "playback/PlayMode.h"

namespace PlaybackClock {

double SeekValue(bool cue, double positionSeconds, std::uint64_t segmentStartBytes) {
  return cue ? positionSeconds - double(segmentStartBytes) / 176400.0 : positionSeconds;
}

bool SongEnded(bool cue, bool active, double positionSeconds, std::uint64_t segmentStartBytes,
               double seekMax) {
  // A track's stream stops at its last byte unless the next track of its image follows in it;
  // the last byte itself is still the track's. Well under one sample, for the rounding of the
  // sum.
  constexpr double kPastEnd = 1e-6;
  if (!cue || !active) return !active;
  return positionSeconds > double(segmentStartBytes) / 176400.0 + seekMax + kPastEnd;
}

EndAction EndOfSong(int listCount, int loopIndex, bool cue) {
  if (listCount < 1 || loopIndex == PlayMode::NoLoop) return EndAction::Stop;
  switch (loopIndex) {
    case PlayMode::SingleSong:
      return cue ? EndAction::RepeatCue : EndAction::RepeatWhole;
    case PlayMode::LoopAll:
    case PlayMode::Shuffle:
      return EndAction::Next;
    default:
      return EndAction::None;
  }
}

bool LyricsTickRuns(bool active, bool windowShown, bool cue, bool lrcLoaded) {
  return active && windowShown && !cue && lrcLoaded;
}

int LyricsTickMs(double seconds) {
  if (!(seconds > 0)) return LyricsIntervalMs;
  // A little past the move: the heard position runs from the output's last block and lags the
  // clock by a few milliseconds now and then, and a tick woken just before the move would find
  // nothing to show and need another wake-up straight after.
  constexpr double kPastMs = 12.0;
  const double ms = std::ceil(std::min(seconds, 1.0) * 1000.0) + kPastMs;
  return std::clamp(int(ms), LyricsIntervalMs, LyricsLongestMs);
}

int NextTickMs(double value, double seekMax, int barPixels, bool spectrumShown) {
  if (spectrumShown || !std::isfinite(value) || !std::isfinite(seekMax)) return SongIntervalMs;
  // The end of a song is found by the tick: near it, the tick keeps its own pace.
  constexpr double kEndWindow = 0.5;
  if (seekMax - value < kEndWindow) return SongIntervalMs;
  // The time text rounds to whole seconds: it changes when the value passes the next half.
  double wait = std::floor(value + 0.5) + 0.5 - value;
  if (barPixels > 0 && seekMax > 0) {
    const double perPixel = seekMax / barPixels;
    const double pixels = value / perPixel;
    wait = std::min(wait, (std::floor(pixels + 0.5) + 0.5 - pixels) * perPixel);
  }
  wait = std::min(wait, seekMax - value - kEndWindow);
  // A millisecond late rather than early: a tick a little before the change would find nothing.
  const double ms = std::ceil(wait * 1000.0) + 1;
  return int(std::clamp(ms, double(SongIntervalMs), double(LongestIntervalMs)));
}

}  // namespace PlaybackClock
