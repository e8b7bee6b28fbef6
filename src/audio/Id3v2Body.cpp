#include "audio/Id3v2Body.h"

namespace Id3v2Body {

namespace {

quint32 SyncSafe(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (qsizetype i = 0; i < 4; ++i) v = (v << 7) | (quint8(b.at(at + i)) & 0x7F);
  return v;
}

quint32 BigEndian(const QByteArray& b, qsizetype at) {
  quint32 v = 0;
  for (qsizetype i = 0; i < 4; ++i) v = (v << 8) | quint8(b.at(at + i));
  return v;
}

bool IsFrameName(const QByteArray& id) {
  for (const char c : id)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

}  // namespace

bool IsTextFrame(const QByteArray& id) {
  return id.startsWith('T') || id == "COMM" || id == "USLT" || id == "SYLT";
}

qint64 BodySize(const QByteArray& header) {
  if (header.size() < 10 || !header.startsWith("ID3") || quint8(header.at(3)) == 0xFF) return -1;
  return qint64(SyncSafe(header, 6));
}

QByteArray Read(const QByteArray& header, qint64 bodyOffset,
                const std::function<QByteArray(qint64, qint64)>& readAt) {
  const qint64 size = BodySize(header);
  if (size < 0) return {};
  const int version = quint8(header.at(3));
  const quint8 flags = quint8(header.at(5));
  // Unsynchronised, with an extended header or a footer, the frames are not where their sizes say
  // or the body is not all frames.
  const bool walkable = (version == 3 || version == 4) && (flags & 0xD0) == 0;
  if (!walkable || size <= kMaxTextFrameBytes) return readAt(bodyOffset, size);

  QByteArray out;
  constexpr qint64 kFrameHeader = 10;
  for (qint64 p = 0; p + kFrameHeader <= size;) {
    const QByteArray h = readAt(bodyOffset + p, kFrameHeader);
    if (h.size() < kFrameHeader) break;
    if (h.at(0) == 0) break;  // the padding: no frame follows
    const QByteArray id = h.left(4);
    if (!IsFrameName(id)) return readAt(bodyOffset, size);
    const qint64 frame = kFrameHeader + (version == 4 ? SyncSafe(h, 4) : BigEndian(h, 4));
    if (p + frame > size) {
      out += readAt(bodyOffset + p, size - p);  // cut short: left to the reader, as it is
      break;
    }
    if (!(IsTextFrame(id) && frame - kFrameHeader > kMaxTextFrameBytes)) out += readAt(bodyOffset + p, frame);
    p += frame;
  }
  return out;
}

}  // namespace Id3v2Body
