#pragma once
// Writes measured ReplayGain values into a song's tags, in each format's own fields: ID3v2
// TXXX:REPLAYGAIN_* frames (MP3), Vorbis comments (FLAC, Ogg Vorbis), APE items (Monkey's Audio,
// WavPack), MP4 freeform items, and for Opus R128_TRACK_GAIN / R128_ALBUM_GAIN (RFC 7845: Q7.8
// dB to -23 LUFS, no peaks). Through SafeTagWrite, every other field left as it was.

#include <QString>
#include <optional>

#include "platform/AtomicFile.h"

class GainTagWriter {
 public:
  struct Gains {
    double trackGain = 0, trackPeak = 0;  // dB to the ReplayGain reference, linear peak
    std::optional<double> albumGain, albumPeak;
  };

  explicit GainTagWriter(AtomicFile::Io* io = nullptr) : m_io(io) {}
  bool Write(const QString& path, const Gains& gains);
  QString Error() const { return m_error; }
  bool ReadOnly() const { return m_readOnly; }

  // "-6.02 dB" and "0.988553", as ReplayGain tools write them.
  static QString GainText(double db);
  static QString PeakText(double peak);
  // The Q7.8 number of an R128 gain field for a ReplayGain gain.
  static int R128Of(double replayGainDb);

 private:
  AtomicFile::Io* m_io;
  QString m_error;
  bool m_readOnly = false;
};
