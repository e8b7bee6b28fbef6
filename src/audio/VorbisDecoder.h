#pragma once
// Ogg Vorbis through libvorbisfile: exact length and sample-exact seeks. A file cut short plays
// as far as it goes: the whole packets of its cut last page are decoded too (libvorbisfile alone
// drops that page, and with it all of a short file's sound).

#include <vorbis/vorbisfile.h>

#include <QString>
#include <memory>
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

  // The bytes libvorbisfile reads: the file up to `prefix`, then `tail` (a page rebuilt in memory).
  struct Source;

 private:
  VorbisDecoder() = default;
  bool OpenSource(std::unique_ptr<Source> source);
  void Close();

  std::unique_ptr<Source> m_source;
  OggVorbis_File m_file{};
  bool m_open = false;
  int m_rate = 0;
  int m_channels = 0;
  std::int64_t m_length = 0;
  std::int64_t m_fileSize = 0;
};
