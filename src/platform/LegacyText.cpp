#include "platform/LegacyText.h"

#include <iconv.h>

#include <QStringDecoder>
#include <cerrno>
#include <memory>

namespace LegacyText {

namespace {

// Process-wide: every reader of outside text, on any thread, decodes with the one code page the
// user chose; it is named at start-up, before the first worker thread reads a file.
QString g_codePage = QStringLiteral("CP950");

struct IconvCloser {
  void operator()(void* cd) const {
    if (cd) iconv_close(static_cast<iconv_t>(cd));
  }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// Converts with iconv to UTF-16LE; a byte sequence the code page cannot read becomes U+FFFD and
// the conversion goes on with the next byte.
QString ConvertWith(const QByteArray& bytes, const QString& codePage) {
  iconv_t raw = iconv_open("UTF-16LE", codePage.toLatin1().constData());
  if (raw == reinterpret_cast<iconv_t>(-1)) raw = iconv_open("UTF-16LE", "CP950");
  if (raw == reinterpret_cast<iconv_t>(-1)) return QString::fromLatin1(bytes);
  IconvHandle cd(raw);

  QString out;
  out.reserve(bytes.size());
  char* in = const_cast<char*>(bytes.constData());
  size_t inLeft = size_t(bytes.size());
  char16_t buffer[1024];
  while (inLeft > 0) {
    char* outPtr = reinterpret_cast<char*>(buffer);
    size_t outLeft = sizeof(buffer);
    size_t r = iconv(static_cast<iconv_t>(cd.get()), &in, &inLeft, &outPtr, &outLeft);
    out.append(reinterpret_cast<const QChar*>(buffer), qsizetype((sizeof(buffer) - outLeft) / 2));
    if (r == size_t(-1) && errno != E2BIG) {
      out.append(QChar(0xFFFD));
      ++in;
      --inLeft;
      iconv(static_cast<iconv_t>(cd.get()), nullptr, nullptr, nullptr, nullptr);
    }
  }
  return out;
}

}  // namespace

bool IsValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = decoder(bytes);
  return !decoder.hasError();
}

void SetCodePage(const QString& codePage) { g_codePage = codePage; }

QString CodePage() { return g_codePage; }

QString DecodeLegacy(const QByteArray& bytes) { return ConvertWith(bytes, g_codePage); }

QString Decode(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = decoder(bytes);
  if (!decoder.hasError()) return s;
  return DecodeLegacy(bytes);
}

}  // namespace LegacyText
