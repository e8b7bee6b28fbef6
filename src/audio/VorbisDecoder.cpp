#include "audio/VorbisDecoder.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

DecoderPtr VorbisDecoder::Open(const QString& path) {
  FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
  if (!f) return nullptr;
  auto dec = std::unique_ptr<VorbisDecoder>(new VorbisDecoder);
  // On failure vorbisfile leaves the file to us; on success ov_clear closes it.
  if (ov_test_callbacks(f, &dec->m_file, nullptr, 0, OV_CALLBACKS_DEFAULT) != 0) {
    std::fclose(f);
    return nullptr;
  }
  dec->m_open = true;
  if (ov_test_open(&dec->m_file) != 0) return nullptr;
  const vorbis_info* info = ov_info(&dec->m_file, -1);
  const ogg_int64_t length = ov_pcm_total(&dec->m_file, -1);
  if (!info || info->channels < 1 || info->rate <= 0 || length < 0) return nullptr;
  dec->m_rate = int(info->rate);
  dec->m_channels = info->channels;
  dec->m_length = length;
  dec->m_fileSize = QFileInfo(path).size();
  return dec;
}

VorbisDecoder::~VorbisDecoder() {
  if (m_open) ov_clear(&m_file);
}

int VorbisDecoder::Read(float* interleaved, int frames) {
  int total = 0;
  int holes = 0;
  while (total < frames) {
    float** pcm = nullptr;
    int link = 0;
    const long got = ov_read_float(&m_file, &pcm, frames - total, &link);
    if (got == OV_HOLE && ++holes < 16) continue;
    if (got <= 0) break;
    // A chained file may change its channel count: keep the first link's layout.
    const vorbis_info* info = ov_info(&m_file, link);
    const int have = info ? info->channels : m_channels;
    for (long i = 0; i < got; ++i) {
      float* out = interleaved + std::size_t(total + i) * m_channels;
      for (int c = 0; c < m_channels; ++c) out[c] = pcm[c < have ? c : have - 1][i];
    }
    total += int(got);
  }
  return total;
}

bool VorbisDecoder::Seek(std::int64_t frame) { return ov_pcm_seek(&m_file, frame) == 0; }
