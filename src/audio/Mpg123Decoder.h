#pragma once
// MPEG audio layers I, II and III through libmpg123, gapless and with an exact (scanned) length.

#include <mpg123.h>

#include <QString>
#include <memory>

#include "audio/IDecoder.h"

class Mpg123Decoder : public IDecoder {
 public:
  // Null unless the file really is MPEG audio: a chain of valid frame headers and a first decode.
  static DecoderPtr Open(const QString& path);
  // The content test on its own, on the first bytes of a file (exposed for tests and fuzzing).
  static bool LooksLikeMpeg(const unsigned char* data, std::size_t size, std::int64_t fileSize);

  int SampleRate() const override { return m_rate; }
  int Channels() const override { return m_channels; }
  std::int64_t LengthFrames() const override { return m_length; }
  int Read(float* interleaved, int frames) override;
  bool Seek(std::int64_t frame) override;
  std::int64_t FileSize() const override { return m_fileSize; }

 private:
  struct HandleCloser {
    void operator()(mpg123_handle* h) const;
  };
  std::unique_ptr<mpg123_handle, HandleCloser> m_handle;
  int m_rate = 0;
  int m_channels = 0;
  std::int64_t m_length = 0;
  std::int64_t m_fileSize = 0;
};
