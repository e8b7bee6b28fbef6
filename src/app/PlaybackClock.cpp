#include "app/PlaybackClock.h"

namespace PlaybackClock {

double SeekValue(bool cue, double positionSeconds, unsigned segmentStartBytes) {
  return cue ? positionSeconds - segmentStartBytes / 176400.0 : positionSeconds;
}

bool SongEnded(bool cue, bool active, double positionSeconds, unsigned segmentStartBytes, double seekMax) {
  // The last track of an image ends with the file itself, which may stop before the clock has
  // seen it within one tick of the track's end: a stream that is over has ended its track too.
  if (!cue || !active) return !active;
  return positionSeconds > segmentStartBytes / 176400.0 + seekMax - SongIntervalMs / 1000.0;
}

EndAction EndOfSong(int listCount, int loopIndex, bool cue) {
  if (listCount < 1 || loopIndex == 1) return EndAction::Stop;
  switch (loopIndex) {
    case 2:
      return cue ? EndAction::RepeatCue : EndAction::RepeatWhole;
    case 3:
    case 4:
      return EndAction::Next;
    default:
      return EndAction::None;
  }
}

bool LyricsTickRuns(bool active, bool windowShown, bool cue, bool lrcLoaded) {
  return active && windowShown && !cue && lrcLoaded;
}

}  // namespace PlaybackClock
