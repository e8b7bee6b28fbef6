#pragma once
// Ogg Vorbis through libvorbisfile: exact length and sample-exact seeks.

#include <vorbis/vorbisfile.h>

#include <QString>
#include <vector>

#include "audio/IDecoder.h"

class VorbisDecoder : public IDecoder {
 public:
  static DecoderPtr Open(const QString& path);
  ~VorbisDecoder() override;
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  int SampleRate() const override { return m_rate; }
  int Channels() const override { return m_channels; }
  std::int64_t LengthFrames() const override { return m_length; }
  int Read(float* interleaved, int frames) override;
  bool Seek(std::int64_t frame) override;
  std::int64_t FileSize() const override { return m_fileSize; }

 private:
  VorbisDecoder() = default;
  OggVorbis_File m_file{};
  bool m_open = false;
  int m_rate = 0;
  int m_channels = 0;
  std::int64_t m_length = 0;
  std::int64_t m_fileSize = 0;
};
