#pragma once
// WAV (RIFF, WAVE_FORMAT_EXTENSIBLE, RF64) through libsndfile.

#include <sndfile.h>

#include <QString>
#include <memory>

#include "audio/IDecoder.h"

class SndfileDecoder : public IDecoder {
 public:
  static DecoderPtr Open(const QString& path);

  int SampleRate() const override { return m_rate; }
  int Channels() const override { return m_channels; }
  std::int64_t LengthFrames() const override { return m_length; }
  int Read(float* interleaved, int frames) override;
  bool Seek(std::int64_t frame) override;
  std::int64_t FileSize() const override { return m_fileSize; }

 private:
  struct Closer {
    void operator()(SNDFILE* f) const { sf_close(f); }
  };
  std::unique_ptr<SNDFILE, Closer> m_file;
  int m_rate = 0;
  int m_channels = 0;
  std::int64_t m_length = 0;
  std::int64_t m_fileSize = 0;
};
