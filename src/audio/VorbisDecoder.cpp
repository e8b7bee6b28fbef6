#include "audio/VorbisDecoder.h"

#include <ogg/ogg.h>

#include <QByteArray>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/RawName.h"

struct VorbisDecoder::Source {
  struct Closer {
    void operator()(FILE* f) const {
      if (f) std::fclose(f);
    }
  };
  std::unique_ptr<FILE, Closer> file;
  ogg_int64_t prefix = 0;
  QByteArray tail;
  ogg_int64_t pos = 0;

  ogg_int64_t Size() const { return prefix + tail.size(); }
};

namespace {

using Source = VorbisDecoder::Source;

size_t ReadSource(void* ptr, size_t size, size_t nmemb, void* ds) {
  auto* s = static_cast<Source*>(ds);
  if (size == 0) return 0;
  const ogg_int64_t want = ogg_int64_t(size * nmemb);
  ogg_int64_t done = 0;
  auto* out = static_cast<char*>(ptr);
  if (s->pos < s->prefix) {
    if (fseeko(s->file.get(), off_t(s->pos), SEEK_SET) != 0) return 0;
    const size_t n = std::fread(out, 1, size_t(std::min(want, s->prefix - s->pos)), s->file.get());
    s->pos += ogg_int64_t(n);
    done += ogg_int64_t(n);
    if (s->pos < s->prefix) return size_t(done) / size;
  }
  if (done < want && s->pos >= s->prefix) {
    const ogg_int64_t at = s->pos - s->prefix;
    const ogg_int64_t n = std::min(want - done, ogg_int64_t(s->tail.size()) - at);
    if (n > 0) {
      std::memcpy(out + done, s->tail.constData() + at, size_t(n));
      s->pos += n;
      done += n;
    }
  }
  return size_t(done) / size;
}

int SeekSource(void* ds, ogg_int64_t offset, int whence) {
  auto* s = static_cast<Source*>(ds);
  ogg_int64_t to = offset;
  if (whence == SEEK_CUR) to += s->pos;
  if (whence == SEEK_END) to += s->Size();
  if (to < 0) return -1;
  s->pos = to;
  return 0;
}

long TellSource(void* ds) { return long(static_cast<Source*>(ds)->pos); }

const ov_callbacks kCallbacks = {ReadSource, SeekSource, nullptr, TellSource};

// Where the last page of the file starts when the file ends inside it, and the whole packets that
// part holds, rebuilt as a page of their own ending the stream (granule position still to set).
struct CutPage {
  ogg_int64_t start = -1;  // -1: the file ends with a whole page (or no page at all)
  QByteArray header;       // 27 bytes and the lacing values of the whole packets
  QByteArray body;
};

CutPage FindCutPage(FILE* f, ogg_int64_t size) {
  CutPage cut;
  // A page is at most 27 + 255 + 255 * 255 bytes: the cut page begins within that of the end.
  const ogg_int64_t span = std::min<ogg_int64_t>(size, 65307);
  QByteArray end(qsizetype(span), Qt::Uninitialized);
  if (fseeko(f, off_t(size - span), SEEK_SET) != 0 ||
      std::fread(end.data(), 1, size_t(span), f) != size_t(span))
    return cut;
  QByteArray first(27, '\0');
  if (fseeko(f, 0, SEEK_SET) != 0 || std::fread(first.data(), 1, 27, f) != 27 || !first.startsWith("OggS"))
    return cut;
  const auto* b = reinterpret_cast<const unsigned char*>(end.constData());
  for (qsizetype j = end.lastIndexOf("OggS"); j >= 0; j = j > 0 ? end.lastIndexOf("OggS", j - 1) : -1) {
    if (j + 27 > end.size() || b[j + 4] != 0 || std::memcmp(b + j + 14, first.constData() + 14, 4) != 0)
      continue;  // not a page header of this stream
    const int segments = b[j + 26];
    if (j + 27 + segments > end.size()) {
      cut.start = size - span + j;  // even the lacing values are cut: nothing of it is whole
      return cut;
    }
    const qsizetype bodyAt = j + 27 + segments;
    qsizetype total = 0;
    for (int i = 0; i < segments; ++i) total += b[j + 27 + i];
    if (bodyAt + total <= end.size()) return cut;  // the last page is whole
    cut.start = size - span + j;
    qsizetype have = 0, whole = 0;
    int wholeSegments = 0;
    for (int i = 0; i < segments; ++i) {
      have += b[j + 27 + i];
      if (bodyAt + have > end.size()) break;
      if (b[j + 27 + i] < 255) whole = have, wholeSegments = i + 1;
    }
    if (wholeSegments == 0) return cut;
    cut.header = end.mid(j, 27 + wholeSegments);
    cut.header[5] = char(cut.header[5] | 0x04);  // the end of the stream
    cut.header[26] = char(wholeSegments);
    cut.body = end.mid(bodyAt, whole);
    return cut;
  }
  return cut;
}

QByteArray PageWithGranule(const CutPage& cut, ogg_int64_t granule) {
  QByteArray header = cut.header, body = cut.body;
  for (int i = 0; i < 8; ++i) header[6 + i] = char((std::uint64_t(granule) >> (8 * i)) & 0xFF);
  ogg_page page{reinterpret_cast<unsigned char*>(header.data()), long(header.size()),
                reinterpret_cast<unsigned char*>(body.data()), long(body.size())};
  ogg_page_checksum_set(&page);
  return header + body;
}

std::unique_ptr<Source> OpenFile(const QString& path, ogg_int64_t prefix, QByteArray tail) {
  auto s = std::make_unique<Source>();
  s->file.reset(std::fopen(RawName::ToBytes(path).constData(), "rb"));
  if (!s->file) return nullptr;
  s->prefix = prefix;
  s->tail = std::move(tail);
  return s;
}

}  // namespace

void VorbisDecoder::Close() {
  if (m_open) ov_clear(&m_file);
  m_open = false;
  m_source.reset();
}

bool VorbisDecoder::OpenSource(std::unique_ptr<Source> source) {
  Close();
  if (!source) return false;
  m_source = std::move(source);
  if (ov_test_callbacks(m_source.get(), &m_file, nullptr, 0, kCallbacks) != 0) {
    m_source.reset();
    return false;
  }
  m_open = true;
  if (ov_test_open(&m_file) != 0) return false;
  const vorbis_info* info = ov_info(&m_file, -1);
  const ogg_int64_t length = ov_pcm_total(&m_file, -1);
  if (!info || info->channels < 1 || info->rate <= 0 || length < 0) return false;
  m_rate = int(info->rate);
  m_channels = info->channels;
  m_length = length;
  return true;
}

DecoderPtr VorbisDecoder::Open(const QString& path) {
  auto dec = std::unique_ptr<VorbisDecoder>(new VorbisDecoder);
  std::unique_ptr<Source> whole = OpenFile(path, 0, {});
  if (!whole) return nullptr;
  if (fseeko(whole->file.get(), 0, SEEK_END) != 0) return nullptr;
  const ogg_int64_t size = ftello(whole->file.get());
  dec->m_fileSize = size;
  const CutPage cut = FindCutPage(whole->file.get(), size);
  whole->prefix = cut.start >= 0 ? cut.start : size;
  const bool opened = dec->OpenSource(std::move(whole));
  if (cut.header.isEmpty() || (opened && ov_streams(&dec->m_file) > 1))
    return opened ? std::move(dec) : nullptr;

  // The whole pages give the length so far and the granule position they end at (none when not
  // one page of sound is whole); the cut page's sound is counted by decoding it under a granule
  // position too large to trim anything, and the page is then given the exact one.
  const ogg_int64_t before = opened ? dec->m_length : 0;
  const ogg_int64_t endGranule = opened ? dec->m_file.pcmlengths[0] + dec->m_file.pcmlengths[1] : 0;
  const ogg_int64_t bound = ogg_int64_t(cut.header.size() - 27) * 8192;
  if (!dec->OpenSource(OpenFile(path, cut.start, PageWithGranule(cut, endGranule + bound)))) return nullptr;
  if (ov_pcm_seek(&dec->m_file, before) != 0) return nullptr;
  std::vector<float> scratch(size_t(4096) * size_t(dec->m_channels));
  ogg_int64_t extra = 0;
  for (int got; (got = dec->Read(scratch.data(), 4096)) > 0;) extra += got;
  // Nothing of the cut page decodes: the whole pages alone, when they hold any sound.
  if (extra == 0)
    return before > 0 && dec->OpenSource(OpenFile(path, cut.start, {})) ? std::move(dec) : nullptr;
  if (!dec->OpenSource(OpenFile(path, cut.start, PageWithGranule(cut, endGranule + extra)))) return nullptr;
  return dec;
}

VorbisDecoder::~VorbisDecoder() { Close(); }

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
