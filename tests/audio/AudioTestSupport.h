#pragma once
// Helpers shared by the audio library's tests: fixture paths, whole-stream renders, generated WAVs.

#include <sndfile.h>

#include <QString>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "audio/AudioLibrary.h"

namespace audiotest {

inline QString Fixture(const char* name) { return QStringLiteral(SV_TEST_DATA "/audio/") + name; }

inline std::vector<std::int16_t> RenderAll(AudioLibrary::Library& lib, AudioLibrary::Handle h) {
  std::vector<std::int16_t> out;
  std::vector<std::int16_t> block(2 * 4096);
  for (int got; (got = lib.ChannelRender(h, block.data(), 4096)) > 0;)
    out.insert(out.end(), block.begin(), block.begin() + 2 * got);
  return out;
}

inline std::vector<std::int16_t> Render(AudioLibrary::Library& lib, AudioLibrary::Handle h, int frames) {
  std::vector<std::int16_t> out(std::size_t(frames) * 2);
  out.resize(std::size_t(lib.ChannelRender(h, out.data(), frames)) * 2);
  return out;
}

// A float WAV whose sample (frame, channel) is `value(frame, channel)`.
template <typename F>
bool WriteWav(const QString& path, int rate, int channels, int frames, F value) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
  if (!f) return false;
  std::vector<float> data(std::size_t(frames) * channels);
  for (int i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c) data[std::size_t(i) * channels + c] = float(value(i, c));
  const bool ok = sf_writef_float(f, data.data(), frames) == frames;
  sf_close(f);
  return ok;
}

// A float WAV of one sine (every channel the same), or of a linear sweep from hz to hzEnd.
inline bool WriteSine(const QString& path, int rate, int channels, double hz, double amplitude, int frames,
                      double hzEnd = -1) {
  if (hzEnd < 0) hzEnd = hz;
  return WriteWav(path, rate, channels, frames, [&](int i, int) {
    return amplitude * std::sin(2 * std::numbers::pi * (hz + (hzEnd - hz) * i / (2.0 * frames)) * i / rate);
  });
}

// RMS of the left channel from frame `from` on.
inline double Rms(const std::vector<std::int16_t>& s, std::size_t from) {
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t i = from; i < s.size() / 2; ++i, ++n) sum += double(s[2 * i]) * s[2 * i];
  return n ? std::sqrt(sum / n) : 0;
}

}  // namespace audiotest
