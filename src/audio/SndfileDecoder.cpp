#include "audio/SndfileDecoder.h"

#include <QFile>

#include "platform/RawName.h"
#include "platform/RegularFile.h"

DecoderPtr SndfileDecoder::Open(const QString& path) {
  // libsndfile also reads AIFF, FLAC and more; those belong to the plug-ins.
  {
    RegularFile opened(path);
    QFile probe;
    if (!opened.OpenInto(probe)) return nullptr;
    const QByteArray magic = probe.read(4);
    if (magic != "RIFF" && magic != "RF64") return nullptr;
  }
  SF_INFO info{};
  auto dec = std::unique_ptr<SndfileDecoder>(new SndfileDecoder);
  dec->m_file.reset(sf_open(RawName::ToBytes(path).constData(), SFM_READ, &info));
  if (!dec->m_file) return nullptr;
  const int type = info.format & SF_FORMAT_TYPEMASK;
  if ((type != SF_FORMAT_WAV && type != SF_FORMAT_WAVEX && type != SF_FORMAT_RF64) || info.channels < 1 ||
      info.channels > 64 || info.samplerate <= 0 || info.samplerate > 1536000 || info.frames < 0 ||
      !info.seekable)
    return nullptr;
  dec->m_rate = info.samplerate;
  dec->m_channels = info.channels;
  dec->m_length = info.frames;
  dec->m_fileSize = RegularFile::FileSize(path);
  return dec;
}

int SndfileDecoder::Read(float* interleaved, int frames) {
  const sf_count_t got = sf_readf_float(m_file.get(), interleaved, frames);
  return got > 0 ? int(got) : 0;
}

bool SndfileDecoder::Seek(std::int64_t frame) { return sf_seek(m_file.get(), frame, SEEK_SET) == frame; }
