#include "audio/Mpg123Decoder.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/RawName.h"
#include "platform/RegularFile.h"

namespace {

// The bytes past the ID3v2 tags read first for the content test: a song's first frames.
constexpr std::int64_t kFirstFramesBytes = 1 << 15;

struct FrameHeader {
  int version = 0;  // 1, 2, or 25 for MPEG 2.5
  int layer = 0;
  int rate = 0;
  int bitrate = 0;  // bits a second
  int length = 0;   // bytes, header included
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
  h.bitrate = bitrate;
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
// file in blocks of `block` bytes (large for a walk through the whole file, small for a look at a
// few places).
class ByteSource {
 public:
  ByteSource(const QString& path, const QByteArray& head, int block = 1 << 18)
      : m_file(path), m_head(head), m_block(block) {}

  // `count` bytes at `pos`, or null past the end of the file or on a read error.
  const unsigned char* At(std::int64_t pos, int count) {
    if (pos + count <= m_head.size()) return reinterpret_cast<const unsigned char*>(m_head.constData()) + pos;
    if (pos < m_winStart || pos + count > m_winStart + m_win.size()) {
      // Unbuffered: a look at a few bytes must not read QFile's block around them.
      if (!m_file.isOpen() && !m_file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return nullptr;
      if (!m_file.seek(pos)) return nullptr;
      m_win = m_file.read(std::max(count, m_block));
      m_winStart = pos;
      if (m_win.size() < count) return nullptr;
    }
    return reinterpret_cast<const unsigned char*>(m_win.constData()) + (pos - m_winStart);
  }

 private:
  QFile m_file;
  const QByteArray& m_head;
  int m_block;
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

// The first frame, right after the file's only ID3v2 tag (or at the start): its header, and the
// whole frame when it is an encoder's info frame. False when no frame starts there.
bool ReadFirstFrame(ByteSource& src, const QByteArray& head, Chain& chain, std::int64_t& start) {
  const auto* p = reinterpret_cast<const unsigned char*>(head.constData());
  start = std::int64_t(Id3v2Size(p, std::size_t(head.size())));
  if (start > 0 && (p[5] & 0x10)) return false;
  const unsigned char* h = src.At(start, 4);
  if (!h || !ParseHeader(h, chain.first)) return false;
  chain.mono = (h[3] >> 6) == 3;
  const unsigned char* body = src.At(start, chain.first.length);
  if (!body) return false;
  for (const char* word : {"Xing", "Info", "VBRI"})
    if (Contains(body, chain.first.length, word)) chain.infoFrame = true;
  if (chain.infoFrame) chain.firstFrame = QByteArray(reinterpret_cast<const char*>(body), chain.first.length);
  return true;
}

bool WalkChain(const QString& path, const QByteArray& head, std::int64_t fileSize, Chain& chain) {
  ByteSource src(path, head);
  std::int64_t start = 0;
  if (!ReadFirstFrame(src, head, chain, start)) return false;
  std::int64_t tagAt = -1;
  if (fileSize - 128 >= start) {
    const unsigned char* t = src.At(fileSize - 128, 3);
    if (t && std::memcmp(t, "TAG", 3) == 0) tagAt = fileSize - 128;
  }
  std::int64_t pos = start;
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

std::uint32_t BigEndian32(const unsigned char* p) {
  return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// Where the word "Xing" or "Info" of a layer III info frame stands in the frame body (past the
// header), as libmpg123 looks for it: right after the side information, which must be zeros.
// -1 when it is not there.
int XingOffset(const Chain& chain) {
  const FrameHeader& h = chain.first;
  if (h.layer != 3 || chain.firstFrame.size() != h.length) return -1;
  const auto* b = reinterpret_cast<const unsigned char*>(chain.firstFrame.constData()) + 4;
  const int size = h.length - 4;
  const bool lsf = h.version != 1;
  const int at = chain.mono ? (lsf ? 9 : 17) : (lsf ? 17 : 32);  // past the side information
  if (size < at + 8) return -1;
  for (int i = 2; i < at; ++i)
    if (b[i] != 0) return -1;
  if (std::memcmp(b + at, "Info", 4) != 0 && std::memcmp(b + at, "Xing", 4) != 0) return -1;
  return at;
}

// The length libmpg123 gives a layer III file that opens with an info frame, read from that frame
// as libmpg123 reads it: the frame count (which must be the frames really there), and from the
// encoder's part the delay and padding that the gapless mode trims. False for anything libmpg123
// would read otherwise or could not take its length from, which is then left to libmpg123.
bool InfoFrameLength(const Chain& chain, std::int64_t& length) {
  const FrameHeader& h = chain.first;
  int at = XingOffset(chain);
  if (at < 0) return false;
  const auto* b = reinterpret_cast<const unsigned char*>(chain.firstFrame.constData()) + 4;
  const int size = h.length - 4;
  auto word = [b](int p) { return BigEndian32(b + p); };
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

// Files up to this size are walked frame by frame: the walk reads hardly more than the content
// test has read already. Longer ones are sampled.
constexpr std::int64_t kWalkedFileBytes = 1 << 17;
// The bytes looked at in each place a long file is sampled: room for three of the longest frames.
constexpr int kSampleBytes = 8192;
// The places between the first frame and the end where a file without an info frame must show
// the first frame's bit rate to be taken for a constant-rate one.
constexpr int kRateSamples = 3;

// Where the sound ends: before an ID3v1 tag in the last 128 bytes and an APE tag (its footer,
// and its header when it has one) just before that or at the very end.
std::int64_t SoundEnd(ByteSource& src, std::int64_t start, std::int64_t fileSize) {
  std::int64_t end = fileSize;
  if (end - 128 >= start) {
    const unsigned char* t = src.At(end - 128, 3);
    if (t && std::memcmp(t, "TAG", 3) == 0) end -= 128;
  }
  constexpr int kApeFooter = 32;
  if (end - kApeFooter >= start) {
    const unsigned char* f = src.At(end - kApeFooter, kApeFooter);
    if (f && std::memcmp(f, "APETAGEX", 8) == 0) {
      auto le32 = [f](int p) {
        return std::uint32_t(f[p]) | (std::uint32_t(f[p + 1]) << 8) | (std::uint32_t(f[p + 2]) << 16) |
               (std::uint32_t(f[p + 3]) << 24);
      };
      const std::int64_t size = std::int64_t(le32(12)) + ((le32(20) & 0x80000000u) ? kApeFooter : 0);
      if (size >= kApeFooter && end - size >= start) end -= size;
    }
  }
  return end;
}

// A frame of the first frame's version, layer, rate, channel mode and bit rate at `p`.
bool SameKind(const unsigned char* p, const Chain& chain, FrameHeader& h) {
  const FrameHeader& f = chain.first;
  return ParseHeader(p, h) && h.version == f.version && h.layer == f.layer && h.rate == f.rate &&
         h.bitrate == f.bitrate && ((p[3] >> 6) == 3) == chain.mono;
}

// Three frames in a row of the first frame's kind, starting within the sample at `pos`.
bool SameRateNear(ByteSource& src, const Chain& chain, std::int64_t pos, std::int64_t end) {
  const int size = int(std::min<std::int64_t>(kSampleBytes, end - pos));
  const unsigned char* w = size >= 4 ? src.At(pos, size) : nullptr;
  if (!w) return false;
  for (int i = 0; i + 4 <= size; ++i) {
    int at = i, frames = 0;
    FrameHeader h;
    while (frames < 3 && at + 4 <= size && SameKind(w + at, chain, h)) {
      at += h.length;
      ++frames;
    }
    if (frames == 3 || (frames > 0 && at == size && pos + size == end)) return true;
  }
  return false;
}

// The last two frames of the first frame's kind end exactly where the sound ends. Frames of one
// bit rate differ by one padding slot at most, so only three places can hold each.
bool EndsOnFrame(ByteSource& src, const Chain& chain, std::int64_t start, std::int64_t end) {
  const int slot = chain.first.layer == 1 ? 4 : 1;
  const int first = chain.first.length;
  const std::int64_t from = std::max(start, end - 2 * (first + slot));
  const unsigned char* tail = src.At(from, int(end - from));
  if (!tail) return false;
  std::int64_t frameEnd = end;
  for (int frames = 0; frames < 2; ++frames) {
    bool found = false;
    for (const int length : {first - slot, first, first + slot}) {
      const std::int64_t at = frameEnd - length;
      FrameHeader h;
      if (at >= from && at + 4 <= end && SameKind(tail + (at - from), chain, h) && h.length == length) {
        frameEnd = at;
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

// The length of a long file from its first frame, its end and a few places between, without
// reading every frame. An info frame is trusted when the stream size it records is the size
// really there (a cut or joined file is not); a file without one must show one bit rate
// wherever it is sampled and end on a whole frame, and is counted as its bytes over the mean
// frame size (exact for the padding that the standard spreads and encoders write; otherwise off
// by at most one frame in a frame's length in bytes). False leaves the file to the walk.
bool SampledLength(const QString& path, const QByteArray& head, std::int64_t fileSize, Chain& chain,
                   std::int64_t& length) {
  ByteSource src(path, head, kSampleBytes);
  std::int64_t start = 0;
  if (!ReadFirstFrame(src, head, chain, start)) return false;
  const std::int64_t end = SoundEnd(src, start, fileSize);
  const std::int64_t streamBytes = end - start;
  const FrameHeader& h = chain.first;
  if (chain.infoFrame) {
    const auto* b = reinterpret_cast<const unsigned char*>(chain.firstFrame.constData());
    // Fraunhofer's VBRI header, 32 bytes past the frame header. libmpg123 does not read it and
    // plays its frame as sound, so the length is the frames it counts and that one.
    constexpr int kVbriAt = 36, kVbriSize = 18;
    if (h.length >= kVbriAt + kVbriSize && std::memcmp(b + kVbriAt, "VBRI", 4) == 0) {
      const std::int64_t bytes = BigEndian32(b + kVbriAt + 10), frames = BigEndian32(b + kVbriAt + 14);
      if (frames <= 0 || (bytes != streamBytes && bytes != streamBytes - h.length)) return false;
      length = (frames + 1) * SamplesPerFrame(h);
      return true;
    }
    int at = XingOffset(chain);
    if (at < 0) return false;
    const std::uint32_t flags = BigEndian32(b + 4 + at + 4);
    if ((flags & 3) != 3 || h.length < 4 + at + 16) return false;
    chain.frames = BigEndian32(b + 4 + at + 8);
    if (std::int64_t(BigEndian32(b + 4 + at + 12)) != streamBytes) return false;
    return InfoFrameLength(chain, length);
  }
  if (!SameRateNear(src, chain, start, end)) return false;
  for (int i = 1; i <= kRateSamples; ++i)
    if (!SameRateNear(src, chain, start + streamBytes * i / (kRateSamples + 1), end)) return false;
  if (!EndsOnFrame(src, chain, start, end)) return false;
  // Bytes a frame takes on average: a slot count of bitrate / rate, in slots of 4 bytes for layer I.
  const std::int64_t perFrame = h.layer == 1 ? 48 : (h.layer == 3 && h.version != 1 ? 72 : 144);
  const std::int64_t num = streamBytes * h.rate, den = perFrame * h.bitrate;
  const std::int64_t frames = (2 * num + den) / (2 * den);
  length = frames * SamplesPerFrame(h);
  return frames > 0;
}

}  // namespace

std::int64_t Mpg123Decoder::QuickLength(const QString& path, const QByteArray& head, std::int64_t fileSize) {
  Chain chain;
  if (std::int64_t length = 0;
      fileSize > kWalkedFileBytes && SampledLength(path, head, fileSize, chain, length))
    return length;
  chain = Chain();
  if (!WalkChain(path, head, fileSize, chain)) return -1;
  if (!chain.infoFrame) return chain.frames * SamplesPerFrame(chain.first);
  std::int64_t length = 0;
  return InfoFrameLength(chain, length) ? length : -1;
}

DecoderPtr Mpg123Decoder::Open(const QString& path) {
  RegularFile opened(path);
  QFile file;
  if (!opened.OpenInto(file)) return nullptr;
  const std::int64_t fileSize = file.size();
  const QByteArray head = file.read(std::min<std::int64_t>(fileSize, kFirstFramesBytes));
  file.close();
  return Open(path, head, fileSize);
}

DecoderPtr Mpg123Decoder::Open(const QString& path, const QByteArray& givenHead, std::int64_t fileSize,
                               bool quickLength) {
  // The content test looks 64 kB past the ID3v2 tags (a large tag holds pictures) and follows
  // a chain of a few frames from there. A song's frames mostly start right after its tags, so the
  // head grows only while the test fails: what it passes on, the whole span passes on too.
  QByteArray head = givenHead;
  const std::size_t tag = Id3v2Size(reinterpret_cast<const unsigned char*>(head.constData()), head.size());
  const std::int64_t needed =
      std::min<std::int64_t>(fileSize, std::min<std::int64_t>(tag + 131072, 64 << 20));
  auto looksLikeMpeg = [&] {
    return LooksLikeMpeg(reinterpret_cast<const unsigned char*>(head.constData()), head.size(), fileSize);
  };
  bool mpeg = looksLikeMpeg();
  for (const std::int64_t size : {std::min<std::int64_t>(needed, tag + kFirstFramesBytes), needed}) {
    if (mpeg || head.size() >= size) continue;
    // Neither the content test nor the walk of the frames looks inside the first tag: a tag of
    // megabytes (pictures, lyrics) is passed over, its place held by zeros, rather than read.
    const std::int64_t from = std::max<std::int64_t>(head.size(), std::int64_t(tag));
    if (from >= size) break;
    RegularFile opened(path);
    QFile file;
    if (!opened.OpenInto(file) || !file.seek(from)) return nullptr;
    head.append(QByteArray(qsizetype(from - head.size()), '\0'));
    head += file.read(size - from);
    mpeg = looksLikeMpeg();
  }
  if (!mpeg) return nullptr;

  auto dec = std::unique_ptr<Mpg123Decoder>(new Mpg123Decoder);
  dec->m_path = path;
  dec->m_fileSize = fileSize;
  if (Chain sampled; quickLength && fileSize > kWalkedFileBytes) {
    if (std::int64_t length = 0; SampledLength(path, head, fileSize, sampled, length)) {
      dec->m_rate = sampled.first.rate;
      dec->m_channels = sampled.mono ? 1 : 2;
      dec->m_length = length;
      return dec;
    }
  }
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
  if (mpg123_open(mh, RawName::ToBytes(m_path).constData()) != MPG123_OK) return false;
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
