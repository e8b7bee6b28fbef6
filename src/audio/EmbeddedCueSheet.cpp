#include "audio/EmbeddedCueSheet.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QStringDecoder>
#include <cmath>
#include <cstdint>

#include "platform/LegacyText.h"
#include "platform/RawName.h"

namespace EmbeddedCueSheet {

namespace {

constexpr int kMaxBlocks = 1024;    // metadata blocks or tag frames walked at most
constexpr int kMaxOggPages = 4096;  // pages read while the comment packet is gathered
constexpr qint64 kMaxTagBytes = 64 << 20;
constexpr qint64 kHeadBytes = 4 << 10;

std::uint32_t Be(const QByteArray& b, qsizetype at, int n) {
  std::uint32_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::uint32_t Le32(const QByteArray& b, qsizetype at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

bool IsCueKey(QByteArrayView key) { return key.compare("CUESHEET", Qt::CaseInsensitive) == 0; }

// A Vorbis comment block (FLAC's or Ogg's packet body after its type bytes): the value of its
// CUESHEET field.
QString FromVorbisComment(const QByteArray& c) {
  qsizetype at = 0;
  if (c.size() < 8) return {};
  const std::uint32_t vendor = Le32(c, 0);
  if (vendor > std::uint32_t(c.size() - 8)) return {};
  at = 4 + qsizetype(vendor);
  const std::uint32_t count = Le32(c, at);
  at += 4;
  for (std::uint32_t i = 0; i < count && at + 4 <= c.size(); ++i) {
    const std::uint32_t n = Le32(c, at);
    at += 4;
    if (n > std::uint32_t(c.size() - at)) return {};
    const QByteArrayView field(c.constData() + at, qsizetype(n));
    at += qsizetype(n);
    const qsizetype eq = field.indexOf('=');
    if (eq > 0 && IsCueKey(field.first(eq))) return QString::fromUtf8(field.sliced(eq + 1));
  }
  return {};
}

// FLAC's CUESHEET block as a sheet of track numbers and INDEX 01 times; the lead-out track is
// no track.
QString FromFlacCueBlock(const QByteArray& b, std::uint32_t sampleRate) {
  if (b.size() < 396 || sampleRate == 0) return {};
  const int tracks = static_cast<unsigned char>(b[395]);
  qsizetype at = 396;
  QString sheet;
  for (int t = 0; t < tracks; ++t) {
    if (at + 36 > b.size()) return {};
    const quint64 offset = (quint64(Be(b, at, 4)) << 32) | Be(b, at + 4, 4);
    const int number = static_cast<unsigned char>(b[at + 8]);
    const int points = static_cast<unsigned char>(b[at + 35]);
    at += 36;
    if (at + qsizetype(points) * 12 > b.size()) return {};
    qint64 index1 = -1;
    for (int p = 0; p < points; ++p, at += 12) {
      const quint64 pointOffset = (quint64(Be(b, at, 4)) << 32) | Be(b, at + 4, 4);
      if (static_cast<unsigned char>(b[at + 8]) == 1) index1 = qint64(offset + pointOffset);
    }
    if (number == 0 || number >= 170 || index1 < 0) continue;
    const double frames = std::nearbyint(double(index1) * 75.0 / double(sampleRate));
    const qint64 f = qint64(frames);
    sheet += QStringLiteral("TRACK %1 AUDIO\nINDEX 01 %2:%3:%4\n")
                 .arg(number, 2, 10, QLatin1Char('0'))
                 .arg(f / 4500, 2, 10, QLatin1Char('0'))
                 .arg(f / 75 % 60, 2, 10, QLatin1Char('0'))
                 .arg(f % 75, 2, 10, QLatin1Char('0'));
  }
  return sheet;
}

QString FromFlac(qint64 size, const ReadAt& readAt) {
  qint64 at = 4;
  std::uint32_t sampleRate = 0;
  QByteArray cueBlock;
  for (int i = 0; i < kMaxBlocks && at + 4 <= size; ++i) {
    const QByteArray head = readAt(at, 4);
    if (head.size() < 4) break;
    const int type = static_cast<unsigned char>(head[0]) & 0x7F;
    const bool last = static_cast<unsigned char>(head[0]) & 0x80;
    const qint64 length = Be(head, 1, 3);
    const qint64 body = at + 4;
    if (type == 0 && length >= 13) {
      const QByteArray info = readAt(body, 13);
      if (info.size() == 13) sampleRate = Be(info, 10, 3) >> 4;
    } else if (type == 4 && length <= kMaxTagBytes) {
      const QString text = FromVorbisComment(readAt(body, length));
      if (!text.isEmpty()) return text;
    } else if (type == 5 && length <= kMaxSheetBytes) {
      cueBlock = readAt(body, length);
    }
    if (last) break;
    at = body + length;
  }
  return FromFlacCueBlock(cueBlock, sampleRate);
}

// The second packet of the first logical stream (the comment header of Vorbis and Opus).
QString FromOgg(qint64 size, const ReadAt& readAt) {
  qint64 at = 0;
  int packet = 0;
  QByteArray comment;
  std::uint32_t serial = 0;
  for (int page = 0; page < kMaxOggPages && at + 27 <= size; ++page) {
    const QByteArray head = readAt(at, 27);
    if (head.size() < 27 || !head.startsWith("OggS")) return {};
    const int segments = static_cast<unsigned char>(head[26]);
    const QByteArray table = readAt(at + 27, segments);
    if (table.size() < segments) return {};
    const std::uint32_t pageSerial = Le32(head, 14);
    if (page == 0) serial = pageSerial;
    qint64 body = at + 27 + segments;
    at = body;
    for (int s = 0; s < segments; ++s) at += static_cast<unsigned char>(table[s]);
    if (pageSerial != serial) continue;
    for (int s = 0; s < segments; ++s) {
      const int n = static_cast<unsigned char>(table[s]);
      if (body + n > size) return {};  // a page cut short
      if (packet == 1) {
        if (comment.size() + n > kMaxTagBytes) return {};
        comment += readAt(body, n);
      }
      body += n;
      if (n < 255 && ++packet > 1) {
        // Vorbis: type 3 and "vorbis"; Opus: "OpusTags". The rest is the comment block.
        if (comment.startsWith("\x03vorbis")) return FromVorbisComment(comment.mid(7));
        if (comment.startsWith("OpusTags")) return FromVorbisComment(comment.mid(8));
        return {};
      }
    }
  }
  return {};
}

// An APE tag at the end of the file, or before the ID3v1 tag there.
QString FromApe(qint64 size, const ReadAt& readAt) {
  for (const qint64 end : {size, size - 128}) {
    if (end < 32) continue;
    const QByteArray footer = readAt(end - 32, 32);
    if (footer.size() < 32 || !footer.startsWith("APETAGEX")) continue;
    const qint64 tagSize = Le32(footer, 12);  // the items and the footer
    const std::uint32_t items = Le32(footer, 16);
    if (tagSize < 32 || tagSize > end || tagSize > kMaxTagBytes) return {};
    const QByteArray tag = readAt(end - tagSize, tagSize - 32);
    qsizetype at = 0;
    for (std::uint32_t i = 0; i < items && at + 9 <= tag.size(); ++i) {
      const std::uint32_t n = Le32(tag, at);
      const std::uint32_t flags = Le32(tag, at + 4);
      const qsizetype keyAt = at + 8;
      const qsizetype nul = tag.indexOf('\0', keyAt);
      if (nul < 0 || n > std::uint32_t(tag.size() - nul - 1)) return {};
      const QByteArrayView key(tag.constData() + keyAt, nul - keyAt);
      if (IsCueKey(key) && ((flags >> 1) & 3) == 0)
        return QString::fromUtf8(tag.constData() + nul + 1, qsizetype(n));
      at = nul + 1 + qsizetype(n);
    }
    return {};
  }
  return {};
}

// A TXXX frame's text: its encoding byte, the description, a terminator, the value.
QString FromTxxx(const QByteArray& f) {
  if (f.isEmpty()) return {};
  const int encoding = static_cast<unsigned char>(f[0]);
  const QByteArray rest = f.mid(1);
  if (encoding == 1 || encoding == 2) {
    qsizetype cut = -1;
    for (qsizetype i = 0; i + 1 < rest.size(); i += 2)
      if (rest[i] == 0 && rest[i + 1] == 0) {
        cut = i;
        break;
      }
    if (cut < 0) return {};
    auto decode = [encoding](const QByteArray& b) {
      // UTF-16 with its byte-order mark, or big-endian without one.
      if (encoding == 1 && b.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringDecoder::Utf16LE).decode(b.mid(2)).operator QString();
      if (encoding == 1 && b.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringDecoder::Utf16BE).decode(b.mid(2)).operator QString();
      return QStringDecoder(QStringDecoder::Utf16BE).decode(b).operator QString();
    };
    if (decode(rest.left(cut)).compare(QLatin1String("CUESHEET"), Qt::CaseInsensitive) != 0) return {};
    QString value = decode(rest.mid(cut + 2));
    while (value.endsWith(QChar(0))) value.chop(1);
    return value;
  }
  const qsizetype cut = rest.indexOf('\0');
  if (cut < 0 || !IsCueKey(QByteArrayView(rest).first(cut))) return {};
  QByteArray value = rest.mid(cut + 1);
  while (value.endsWith('\0')) value.chop(1);
  return encoding == 3 ? QString::fromUtf8(value) : LegacyText::Decode(value);
}

// The ID3v2 tag at the start of the file, frame by frame; frames other than TXXX are passed
// over unread. Whole-tag unsynchronisation and compressed or encrypted frames are not read.
QString FromId3v2(qint64 size, const ReadAt& readAt) {
  const QByteArray header = readAt(0, 10);
  if (header.size() < 10) return {};
  const int version = static_cast<unsigned char>(header[3]);
  const int flags = static_cast<unsigned char>(header[5]);
  if (version < 3 || version > 4 || (flags & 0x80)) return {};
  const qint64 tagEnd = 10 + ((qint64(header[6] & 0x7F) << 21) | (qint64(header[7] & 0x7F) << 14) |
                              (qint64(header[8] & 0x7F) << 7) | qint64(header[9] & 0x7F));
  qint64 at = 10;
  if (flags & 0x40) {
    const QByteArray ext = readAt(at, 4);
    if (ext.size() < 4) return {};
    const qint64 n = Be(ext, 0, 4);
    at += version == 4 ? ((n >> 24 & 0x7F) << 21 | (n >> 16 & 0x7F) << 14 | (n >> 8 & 0x7F) << 7 | (n & 0x7F))
                       : n + 4;
  }
  for (int i = 0; i < kMaxBlocks && at + 10 <= std::min(tagEnd, size); ++i) {
    const QByteArray fh = readAt(at, 10);
    if (fh.size() < 10 || fh[0] == 0) break;
    qint64 n = Be(fh, 4, 4);
    if (version == 4) n = (n >> 24 & 0x7F) << 21 | (n >> 16 & 0x7F) << 14 | (n >> 8 & 0x7F) << 7 | (n & 0x7F);
    const int frameFlags = static_cast<unsigned char>(fh[9]);
    // Grouped, compressed, encrypted or (2.4) unsynchronised frames, or one with a data length
    // before its body, do not hold their text as it stands.
    const bool plain = version == 4 ? (frameFlags & 0x4F) == 0 : (frameFlags & 0xE0) == 0;
    if (fh.startsWith("TXXX") && plain && n <= kMaxSheetBytes) {
      const QString text = FromTxxx(readAt(at + 10, n));
      if (!text.isEmpty()) return text;
    }
    at += 10 + n;
  }
  return {};
}

struct Descriptor {
  explicit Descriptor(int d) : fd(d) {}
  int fd;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { ::close(fd); }
};

}  // namespace

bool MayHold(const QString& path) {
  const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
  if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0) return false;
  const QStringView ext = QStringView(path).sliced(dot + 1);
  for (const char* e : {"flac", "ogg", "oga", "wv", "ape", "mp3"})
    if (ext.compare(QLatin1String(e), Qt::CaseInsensitive) == 0) return true;
  return false;
}

QString Read(qint64 fileSize, const ReadAt& readAt) {
  const QByteArray magic = readAt(0, 4);
  if (magic == "fLaC") return FromFlac(fileSize, readAt);
  if (magic == "OggS") return FromOgg(fileSize, readAt);
  QString text;
  if (magic.startsWith("ID3")) text = FromId3v2(fileSize, readAt);
  if (text.isEmpty()) text = FromApe(fileSize, readAt);
  return text;
}

QString Read(const QString& path) {
  if (!MayHold(path)) return {};
  // Opened as RegularFile opens (no FIFO or device is read), without its clearing of the
  // non-blocking flag, which reads of a regular file ignore: a folder add opens every image.
  const int fd = ::open(RawName::ToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  const Descriptor closer(fd);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return {};
  const qint64 size = qint64(st.st_size);
  auto readFile = [fd, size](qint64 offset, qint64 n) {
    QByteArray b;
    if (offset < 0 || n <= 0 || offset >= size) return b;
    b.resize(qsizetype(std::min(n, size - offset)));
    const ssize_t got = ::pread(fd, b.data(), size_t(b.size()), off_t(offset));
    b.resize(got > 0 ? qsizetype(got) : 0);
    return b;
  };
  // The blocks and frame heads walked first mostly lie in the file's first kilobytes: read at
  // once, they cost one read instead of one for each.
  const QByteArray head = readFile(0, kHeadBytes);
  return Read(size, [&](qint64 offset, qint64 n) {
    if (offset >= 0 && n >= 0 && offset + n <= head.size()) return head.mid(qsizetype(offset), qsizetype(n));
    return readFile(offset, n);
  });
}

}  // namespace EmbeddedCueSheet
