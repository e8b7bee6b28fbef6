#pragma once
// ReplayGain: the track and album gains and peaks a song's tags carry, and the scale that
// playback applies before the equaliser. Every tag family the player reads: ID3v2 TXXX frames
// and APE items (MP3), Vorbis comments (Ogg, FLAC, Opus), APE (Monkey's Audio, WavPack), MP4
// freeform atoms, and Opus's R128 gains converted to the ReplayGain reference level.

#include <QString>
#include <optional>

namespace ReplayGain {

enum Mode { Off = 0, Track = 1, Album = 2 };

struct Values {
  std::optional<double> trackGain, trackPeak;  // dB, linear (1 = full scale)
  std::optional<double> albumGain, albumPeak;
};

// Reads the gains of the file at `path`; missing ones stay empty. Safe on any thread.
Values Read(const QString& path);

// The linear scale for `mode`: album mode takes the track gain when there is no album gain; a
// song without a gain takes `preampDb`. Limited by the peak so the song never clips. A missing
// peak is unknown, not full scale: the gain applies as it is, and NeedsLimiter says so. Off gives
// exactly 1.
double Scale(const Values& v, int mode, double preampDb = 0.0);
// True when Scale raises the sound of a song whose peak is not known: nothing then says how close
// to full scale it comes, and its output must pass through the stream's soft limiter.
bool NeedsLimiter(const Values& v, int mode, double preampDb = 0.0);

// A gain text as the tags write it ("-6.02 dB", "+1.5", "0.988"); empty when it holds no number.
std::optional<double> ParseNumber(const QString& text);

// R128 gains are Q7.8 numbers of dB relative to -23 LUFS; ReplayGain's reference is 5 dB louder.
double R128ToReplayGain(int q78);

}  // namespace ReplayGain
