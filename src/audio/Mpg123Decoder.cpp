#include "audio/Mpg123Decoder.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <mutex>

namespace {

struct FrameHeader {
  int version = 0;  // 1, 2, or 25 for MPEG 2.5
  int layer = 0;
  int rate = 0;
  int length = 0;  // bytes, header included
};

// Returns false for anything a real encoder never writes: reserved fields, free format,
// a bad bitrate index or the reserved emphasis.
bool ParseHeader(const unsigned char* p, FrameHeader& h) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  const int versionBits = (p[1] >> 3) & 3;
  const int layerBits = (p[1] >> 1) & 3;
  const int bitrateIndex = p[2] >> 4;
  const int rateIndex = (p[2] >> 2) & 3;
  const int padding = (p[2] >> 1) & 1;
  if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3 ||
      (p[3] & 3) == 2)
    return false;
  static const int kBitrates[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static const int kRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};
  h.version = versionBits == 3 ? 1 : (versionBits == 2 ? 2 : 25);
  h.layer = 4 - layerBits;
  const int v = h.version == 1 ? 0 : 1;
  const int bitrate = kBitrates[v][h.layer - 1][bitrateIndex] * 1000;
  h.rate = kRates[h.version == 1 ? 0 : (h.version == 2 ? 1 : 2)][rateIndex];
  if (h.layer == 1)
    h.length = (12 * bitrate / h.rate + padding) * 4;
  else if (h.layer == 3 && h.version != 1)
    h.length = 72 * bitrate / h.rate + padding;
  else
    h.length = 144 * bitrate / h.rate + padding;
  return h.length >= 4;
}

std::size_t Id3v2Size(const unsigned char* p, std::size_t size) {
  if (size < 10 || std::memcmp(p, "ID3", 3) != 0 || p[3] == 0xFF || p[4] == 0xFF) return 0;
  if ((p[6] | p[7] | p[8] | p[9]) & 0x80) return 0;
  std::size_t len = (std::size_t(p[6]) << 21) | (std::size_t(p[7]) << 14) | (std::size_t(p[8]) << 7) | p[9];
  return 10 + len + ((p[5] & 0x10) ? 10 : 0);
}

}  // namespace

// Random data holds an isolated "valid" header every few kilobytes, so one header proves nothing:
// four frames in a row, each where the previous one's length says, all of one version, layer and
// rate, leave about one chance in 10^10 per position. A file too short for four frames passes
// when its chain of at least two ends exactly at the end of the data.
bool Mpg123Decoder::LooksLikeMpeg(const unsigned char* data, std::size_t size, std::int64_t fileSize) {
  std::size_t start = 0;
  for (int tags = 0; tags < 4; ++tags) {
    const std::size_t tag = Id3v2Size(data + start, size - start);
    if (tag == 0) break;
    start += tag;
    if (start >= size) return false;
  }
  constexpr int kChain = 4;
  const std::size_t limit = std::min(size, start + 65536);
  for (std::size_t pos = start; pos + 4 <= limit; ++pos) {
    FrameHeader first;
    if (!ParseHeader(data + pos, first)) continue;
    std::size_t at = pos + first.length;
    int frames = 1;
    bool ok = true;
    while (frames < kChain) {
      if (at + 4 > size) {
        ok = at == size && std::int64_t(size) == fileSize && frames >= 2;
        break;
      }
      FrameHeader next;
      if (!ParseHeader(data + at, next) || next.version != first.version || next.layer != first.layer ||
          next.rate != first.rate) {
        // A closing tag may follow the last frames of a short file.
        ok = frames >= 2 && (std::memcmp(data + at, "TAG", 3) == 0 || std::memcmp(data + at, "APET", 4) == 0);
        break;
      }
      at += next.length;
      ++frames;
    }
    if (ok && frames >= 2) return true;
  }
  return false;
}

void Mpg123Decoder::HandleCloser::operator()(mpg123_handle* h) const {
  mpg123_close(h);
  mpg123_delete(h);
}

namespace {

// Sequential reads of a file's bytes, from the head the caller already holds and then from the
// file in large blocks.
class ByteSource {
 public:
  ByteSource(const QString& path, const QByteArray& head) : m_file(path), m_head(head) {}

  // `count` bytes at `pos`, or null past the end of the file or on a read error.
  const unsigned char* At(std::int64_t pos, int count) {
    if (pos + count <= m_head.size()) return reinterpret_cast<const unsigned char*>(m_head.constData()) + pos;
    if (pos < m_winStart || pos + count > m_winStart + m_win.size()) {
      if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly)) return nullptr;
      if (!m_file.seek(pos)) return nullptr;
      m_win = m_file.read(std::max(count, 1 << 18));
      m_winStart = pos;
      if (m_win.size() < count) return nullptr;
    }
    return reinterpret_cast<const unsigned char*>(m_win.constData()) + (pos - m_winStart);
  }

 private:
  QFile m_file;
  const QByteArray& m_head;
  QByteArray m_win;
  std::int64_t m_winStart = 0;
};

int SamplesPerFrame(const FrameHeader& h) {
  if (h.layer == 1) return 384;
  return h.layer == 3 && h.version != 1 ? 576 : 1152;
}

bool Contains(const unsigned char* p, int size, const char* word) {
  for (int i = 0; i + 4 <= size; ++i)
    if (std::memcmp(p + i, word, 4) == 0) return true;
  return false;
}

// The frames of a file that is one unbroken chain of frames of one version, layer, rate and
// channel mode, from right after its only ID3v2 tag (or the start) to the end of the file or to
// an ID3v1 tag in its last 128 bytes. libmpg123 decodes exactly these frames, the same count
// that its scan finds; anything else (junk, a cut frame, other tags, a footer) gives -1 and is
// left to that scan.
struct Chain {
  FrameHeader first;
  bool mono = false;
  bool infoFrame = false;   // the first frame holds a Xing, Info or VBRI header, not sound
  QByteArray firstFrame;    // that frame, header included, when it does
  std::int64_t frames = 0;  // after the info frame, if any
};

bool WalkChain(const QString& path, const QByteArray& head, std::int64_t fileSize, Chain& chain) {
  const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
  const std::size_t start = Id3v2Size(p, std::size_t(head.size()));
  if (start > 0 && (p[5] & 0x10)) return false;
  ByteSource src(path, head);
  const unsigned char* h = src.At(std::int64_t(start), 4);
  if (!h || !ParseHeader(h, chain.first)) return false;
  chain.mono = (h[3] >> 6) == 3;
  if (const unsigned char* body = src.At(std::int64_t(start), chain.first.length)) {
    for (const char* word : {"Xing", "Info", "VBRI"})
      if (Contains(body, chain.first.length, word)) chain.infoFrame = true;
    if (chain.infoFrame)
      chain.firstFrame = QByteArray(reinterpret_cast<const char*>(body), chain.first.length);
  } else {
    return false;
  }
  std::int64_t tagAt = -1;
  if (fileSize - 128 >= std::int64_t(start)) {
    const unsigned char* t = src.At(fileSize - 128, 3);
    if (t && std::memcmp(t, "TAG", 3) == 0) tagAt = fileSize - 128;
  }
  std::int64_t pos = std::int64_t(start);
  std::int64_t frames = 0;
  while (pos != fileSize && pos != tagAt) {
    const unsigned char* at = src.At(pos, 4);
    FrameHeader next;
    if (!at || !ParseHeader(at, next) || next.version != chain.first.version ||
        next.layer != chain.first.layer || next.rate != chain.first.rate || ((at[3] >> 6) == 3) != chain.mono)
      return false;
    pos += next.length;
    if (pos > fileSize) return false;
    ++frames;
  }
  chain.frames = chain.infoFrame ? frames - 1 : frames;
  return chain.frames > 0;
}

// libmpg123's own decoder delay, which its gapless mode trims with the encoder's.
constexpr std::int64_t kDecoderDelay = 529;

// The length libmpg123 gives a layer III file that opens with an info frame, read from that frame
// as libmpg123 reads it: the frame count (which must be the frames really there), and from the
// encoder's part the delay and padding that the gapless mode trims. False for anything libmpg123
// would read otherwise or could not take its length from, which is then left to libmpg123.
bool InfoFrameLength(const Chain& chain, std::int64_t& length) {
  const FrameHeader& h = chain.first;
  if (h.layer != 3 || chain.firstFrame.size() != h.length) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(chain.firstFrame.constData()) + 4;
  const int size = h.length - 4;
  const bool lsf = h.version != 1;
  int at = chain.mono ? (lsf ? 9 : 17) : (lsf ? 17 : 32);  // past the side information
  if (size < at + 8) return false;
  for (int i = 2; i < at; ++i)
    if (b[i] != 0) return false;
  if (std::memcmp(b + at, "Info", 4) != 0 && std::memcmp(b + at, "Xing", 4) != 0) return false;
  auto word = [b](int p) {
    return (std::uint32_t(b[p]) << 24) | (std::uint32_t(b[p + 1]) << 16) | (std::uint32_t(b[p + 2]) << 8) |
           b[p + 3];
  };
  const std::uint32_t flags = word(at + 4);
  at += 8;
  if (!(flags & 1) || size < at + 4) return false;
  const std::int64_t frames = word(at);
  at += 4;
  if (frames <= 0 || frames != chain.frames) return false;
  const std::int64_t total = frames * SamplesPerFrame(h);
  // Without the encoder's part only libmpg123's own delay goes.
  std::int64_t delay = 0, padding = 0;
  bool encoder = true;
  for (const auto& [flag, bytes] : {std::pair{2u, 4}, std::pair{4u, 100}, std::pair{8u, 4}}) {
    if (!(flags & flag)) continue;
    if (size < at + bytes) encoder = false;
    at += bytes;
  }
  if (encoder && size >= at + 24 && b[at] != 0) {
    delay = (std::int64_t(b[at + 21]) << 4) | (b[at + 22] >> 4);
    padding = ((std::int64_t(b[at + 22]) << 8) | b[at + 23]) & 0xFFF;
  }
  // The gapless span runs from the delay to the padding, each moved by the decoder's delay; a
  // padding within that delay leaves the end where the decoded samples end.
  const std::int64_t begin = delay + kDecoderDelay, end = total - padding + kDecoderDelay;
  length = total > end ? end - begin : total - begin;
  return length > 0;
}

}  // namespace

std::int64_t Mpg123Decoder::QuickLength(const QString& path, const QByteArray& head, std::int64_t fileSize) {
  Chain chain;
  if (!WalkChain(path, head, fileSize, chain)) return -1;
  if (!chain.infoFrame) return chain.frames * SamplesPerFrame(chain.first);
  std::int64_t length = 0;
  return InfoFrameLength(chain, length) ? length : -1;
}

DecoderPtr Mpg123Decoder::Open(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return nullptr;
  const std::int64_t fileSize = file.size();
  const QByteArray head = file.read(std::min<std::int64_t>(fileSize, 1 << 17));
  file.close();
  return Open(path, head, fileSize);
}

DecoderPtr Mpg123Decoder::Open(const QString& path, const QByteArray& givenHead, std::int64_t fileSize,
                               bool quickLength) {
  // The content test looks 64 kB past the ID3v2 tags (a large tag holds pictures) and follows
  // a chain of a few frames from there.
  QByteArray head = givenHead;
  const std::size_t tag = Id3v2Size(reinterpret_cast<const unsigned char*>(head.constData()), head.size());
  const std::int64_t needed =
      std::min<std::int64_t>(fileSize, std::min<std::int64_t>(tag + 131072, 64 << 20));
  if (head.size() < needed) {
    // Neither the content test nor the walk of the frames looks inside the first tag: a tag of
    // megabytes (pictures, lyrics) is passed over, its place held by zeros, rather than read.
    const std::int64_t from = std::max<std::int64_t>(head.size(), std::int64_t(tag));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(from)) return nullptr;
    head.append(QByteArray(qsizetype(from - head.size()), '\0'));
    head += file.read(needed - from);
  }
  if (!LooksLikeMpeg(reinterpret_cast<const unsigned char*>(head.constData()), head.size(), fileSize))
    return nullptr;

  auto dec = std::unique_ptr<Mpg123Decoder>(new Mpg123Decoder);
  dec->m_path = path;
  dec->m_fileSize = fileSize;
  Chain chain;
  const bool whole = quickLength && WalkChain(path, head, fileSize, chain);
  if (whole && !chain.infoFrame) {
    // Nothing for the gapless mode to trim: the length is the frames' own samples, and
    // libmpg123 is not needed until the sound is.
    dec->m_rate = chain.first.rate;
    dec->m_channels = chain.mono ? 1 : 2;
    dec->m_length = chain.frames * SamplesPerFrame(chain.first);
    return dec;
  }
  // The same for an encoder's info frame that counts the frames there: most songs have one.
  if (std::int64_t length = 0; whole && InfoFrameLength(chain, length)) {
    dec->m_rate = chain.first.rate;
    dec->m_channels = chain.mono ? 1 : 2;
    dec->m_length = length;
    return dec;
  }

  if (!dec->OpenHandle()) return nullptr;
  mpg123_handle* mh = dec->m_handle.get();
  // An info frame whose frame count matches the frames really there gives libmpg123 the exact
  // length (with its encoder delay and padding) without reading the whole file; a count that
  // does not match (a cut or joined file) needs the scan, which also makes the gapless trim safe.
  if (!(whole && mpg123_framelength(mh) == off_t(chain.frames)) && mpg123_scan(mh) != MPG123_OK)
    return nullptr;
  const off_t length = mpg123_length(mh);
  if (length <= 0) return nullptr;
  dec->m_length = length;
  float probe[2 * 1152];
  if (dec->Read(probe, 1152) <= 0 || !dec->Seek(0)) return nullptr;
  return dec;
}

bool Mpg123Decoder::OpenHandle() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
  int err = MPG123_OK;
  m_handle.reset(mpg123_new(nullptr, &err));
  mpg123_handle* mh = m_handle.get();
  if (!mh) return false;
  mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_GAPLESS | MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_SKIP_ID3V2,
               0);
  // With fewer pre-decoded frames the bit reservoir of layer III is not refilled after a seek.
  mpg123_param(mh, MPG123_PREFRAMES, 8, 0);
  mpg123_format_none(mh);
  const long* rates = nullptr;
  std::size_t rateCount = 0;
  mpg123_rates(&rates, &rateCount);
  for (std::size_t i = 0; i < rateCount; ++i)
    mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open(mh, QFile::encodeName(m_path).constData()) != MPG123_OK) return false;
  long rate = 0;
  int channels = 0, encoding = 0;
  if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1 ||
      channels > 2 || encoding != MPG123_ENC_FLOAT_32)
    return false;
  // Opened late, the file must still be the one measured.
  if (m_rate != 0 && (rate != m_rate || channels != m_channels)) return false;
  // Keep this one format for the whole file, so that a later frame in another mode is converted.
  mpg123_format_none(mh);
  mpg123_format(mh, rate, channels, MPG123_ENC_FLOAT_32);
  m_rate = int(rate);
  m_channels = channels;
  return true;
}

bool Mpg123Decoder::EnsureHandle() {
  if (m_handle) return true;
  if (m_handleFailed) return false;
  if (!OpenHandle()) {
    m_handle.reset();
    m_handleFailed = true;
    return false;
  }
  return true;
}

int Mpg123Decoder::Read(float* interleaved, int frames) {
  if (!EnsureHandle()) return 0;
  const std::size_t frameBytes = sizeof(float) * m_channels;
  std::size_t wanted = frameBytes * frames;
  unsigned char* out = reinterpret_cast<unsigned char*>(interleaved);
  std::size_t total = 0;
  int stalls = 0;
  while (total < wanted) {
    std::size_t done = 0;
    const int ret = mpg123_read(m_handle.get(), out + total, wanted - total, &done);
    total += done;
    if (ret == MPG123_NEW_FORMAT || (ret == MPG123_OK && done == 0)) {
      if (++stalls > 64) break;
      continue;
    }
    if (ret != MPG123_OK) break;  // MPG123_DONE or a damaged stream: end here
  }
  return int(total / frameBytes);
}

bool Mpg123Decoder::Seek(std::int64_t frame) {
  if (!EnsureHandle()) return false;
  return mpg123_seek(m_handle.get(), off_t(frame), SEEK_SET) >= 0;
}
