#pragma once
// The decisions of the main window's ticks, kept apart from the timers so that they can be
// checked without a clock: when a song has ended and what follows it by play mode, and whether
// the lyric tick has anything to do.

#include <cstdint>

namespace PlaybackClock {

constexpr int SongIntervalMs = 30;
// The lyric tick runs at about the screen's refresh: the eye sees nothing finer.
constexpr int LyricsIntervalMs = 16;
// The longest sleep of the lyric tick, so that a seek or a change of the window shows soon.
constexpr int LyricsLongestMs = 250;
constexpr int CaptionIntervalMs = 100;

// What the end of a song leads to.
enum class EndAction {
  None,         // the mode was never chosen (or is out of range): the ended song stays shown
  Stop,         // idle display
  RepeatWhole,  // play the ended stream again without reopening it
  RepeatCue,    // jump back to the track's first byte
  Next,         // as the next button
};

// The seek bar's value for the position (seconds) of a whole file or of a CUE track.
double SeekValue(bool cue, double positionSeconds, std::uint64_t segmentStartBytes);

// True when the song has ended: a whole file once the library no longer reports it active, a CUE
// track as well, or once the stream has played on past the track's last byte into the next.
bool SongEnded(bool cue, bool active, double positionSeconds, std::uint64_t segmentStartBytes,
               double seekMax);

// By the active page's row count and the play mode.
EndAction EndOfSong(int listCount, int loopIndex, bool cue);

bool LyricsTickRuns(bool active, bool windowShown, bool cue, bool lrcLoaded);
// How long the lyric tick may sleep when the lyrics next move in `seconds`: just past that
// moment, between LyricsIntervalMs and LyricsLongestMs.
int LyricsTickMs(double seconds);

// The longest wait of the playback clock: a change of play state from elsewhere (a seek, a window
// shown again, the spectrum switched on) is seen within this time even when nothing restarts it.
constexpr int LongestIntervalMs = 1000;
// How long the playback clock may sleep after a tick: until the seek bar's time text (whole
// seconds, rounded) or its bar (`barPixels` wide for `seekMax`) next changes, never longer than
// LongestIntervalMs, and one song tick while a shown spectrum moves or the song is about to end.
int NextTickMs(double value, double seekMax, int barPixels, bool spectrumShown);

}  // namespace PlaybackClock
