#include "platform/RawName.h"

#include <QUrl>

#include "platform/LegacyText.h"

namespace RawName {

namespace {

constexpr char16_t kByteBase = kFirstByteChar - 0x80;

bool IsByteChar(char32_t c) { return c >= kFirstByteChar && c <= kLastByteChar; }

// The length of the valid UTF-8 character at `p` (at most `left` bytes), 0 when there is none.
// Overlong forms, surrogates and values past U+10FFFF are not valid.
int Utf8Length(const unsigned char* p, qsizetype left, char32_t& value) {
  const unsigned char b = p[0];
  int n;
  char32_t v, min;
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2, v = b & 0x1F, min = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3, v = b & 0x0F, min = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4, v = b & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (left < n) return 0;
  for (int i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    v = (v << 6) | (p[i] & 0x3F);
  }
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  value = v;
  return n;
}

bool IsSeparator(char16_t c) { return c == u'/'; }

}  // namespace

QString FromBytes(const char* bytes, qsizetype size) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes);
  qsizetype i = 0;
  while (i < size && p[i] < 0x80) ++i;
  if (i == size) return QString::fromLatin1(bytes, size);
  QString out;
  out.reserve(size);
  out.append(QLatin1StringView(bytes, i));
  while (i < size) {
    if (p[i] < 0x80) {
      out.append(QChar(char16_t(p[i++])));
      continue;
    }
    char32_t v = 0;
    const int n = Utf8Length(p + i, size - i, v);
    if (n == 0 || IsByteChar(v)) {
      // Not UTF-8, or UTF-8 of a character that stands for a byte: each byte on its own.
      const int bytesHere = n == 0 ? 1 : n;
      for (int k = 0; k < bytesHere; ++k) out.append(QChar(char16_t(kByteBase + p[i + k])));
      i += bytesHere;
      continue;
    }
    if (v >= 0x10000) {
      out.append(QChar(QChar::highSurrogate(v)));
      out.append(QChar(QChar::lowSurrogate(v)));
    } else {
      out.append(QChar(char16_t(v)));
    }
    i += n;
  }
  return out;
}

QString FromBytes(const QByteArray& bytes) { return FromBytes(bytes.constData(), bytes.size()); }

QString FromBytes(const char* nulTerminated) {
  return FromBytes(nulTerminated, qsizetype(qstrlen(nulTerminated)));
}

namespace {

bool HasRawBytesIn(QStringView path) {
  for (QChar c : path)
    if (IsByteChar(c.unicode())) return true;
  return false;
}

QByteArray ToBytesOf(QStringView path) {
  if (!HasRawBytesIn(path)) return path.toUtf8();
  QByteArray out;
  out.reserve(path.size() * 3);
  qsizetype run = 0;  // start of the text not yet written
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t c = path[i].unicode();
    if (!IsByteChar(c)) continue;
    out.append(path.mid(run, i - run).toUtf8());
    out.append(char(c - kByteBase));
    run = i + 1;
  }
  out.append(path.mid(run).toUtf8());
  return out;
}

}  // namespace

bool HasRawBytes(const QString& path) { return HasRawBytesIn(path); }

QByteArray ToBytes(const QString& path) { return ToBytesOf(path); }

QString Shown(const QString& path) {
  if (!HasRawBytes(path)) return path;
  // Each part between separators is one name, decoded as a whole: a Big5 character's second
  // byte is often ASCII, which only the name's other bytes tell apart.
  QString out;
  qsizetype start = 0;
  for (qsizetype i = 0; i <= path.size(); ++i) {
    if (i < path.size() && !IsSeparator(path[i].unicode())) continue;
    const QStringView part = QStringView(path).mid(start, i - start);
    out.append(HasRawBytesIn(part) ? LegacyText::Decode(ToBytesOf(part)) : part.toString());
    if (i < path.size()) out.append(path[i]);
    start = i + 1;
  }
  return out;
}

QString FileUrl(const QString& path) {
  return QStringLiteral("file://") +
         QString::fromLatin1(ToBytes(path).toPercentEncoding(QByteArrayLiteral("/!$&'()*+,;=:@~")));
}

QString FromFileUrl(const QUrl& url) {
  if (!url.isLocalFile()) return QString();
  // The encoded path keeps the bytes that UTF-8 would not read. A host other than this one
  // gives the same "//host/path" as QUrl::toLocalFile.
  const QString path = FromBytes(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
  const QString host = url.host();
  if (!host.isEmpty() && host != QLatin1String("localhost")) return QStringLiteral("//") + host + path;
  return path;
}

QString FromFileUrl(const QString& url) { return FromFileUrl(QUrl(url)); }

}  // namespace RawName
