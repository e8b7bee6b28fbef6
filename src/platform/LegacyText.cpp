#include "platform/LegacyText.h"

#include <QStringDecoder>
#include <mutex>

#include "platform/EncodingDetector.h"
#include "platform/IconvDecoder.h"
#include "platform/LegacyEncoding.h"

namespace LegacyText {

namespace {

// Process-wide: every reader of outside text, on any thread, decodes with the one code page the
// user chose; the window names it again at each change of the settings, so it is read under the
// lock.
std::mutex g_codePageLock;
QString g_codePage = QString::fromLatin1(kCodePageAuto);

// The code page every reading falls back on when iconv knows neither the chosen one nor its name.
constexpr char kFallbackCodePage[] = "CP950";

QString ConvertWith(const QByteArray& bytes, const QByteArray& codePage) {
  IconvDecoder decoder(codePage.constData());
  if (decoder.isValid()) return decoder.Decode(bytes);
  IconvDecoder fallback(kFallbackCodePage);
  if (fallback.isValid()) return fallback.Decode(bytes);
  return QString::fromLatin1(bytes);
}

Decoded ReadIn(const QByteArray& bytes, LegacyEncoding encoding, double confidence) {
  return {ConvertWith(bytes, LegacyEncodings::IconvName(encoding)), LegacyEncodings::Name(encoding),
          confidence};
}

}  // namespace

bool IsValidUtf8(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = decoder(bytes);
  return !decoder.hasError();
}

void SetCodePage(const QString& codePage) {
  const std::lock_guard lock(g_codePageLock);
  g_codePage = codePage;
}

QString CodePage() {
  const std::lock_guard lock(g_codePageLock);
  return g_codePage;
}

Decoded DecodeLegacyDetailed(const QByteArray& bytes, const QString& choice) {
  if (const auto chosen = LegacyEncodings::FromName(choice)) return ReadIn(bytes, *chosen, 1.0);
  const QString codePage = CodePage().trimmed();
  if (codePage.isEmpty() || codePage.compare(QLatin1String(kCodePageAuto), Qt::CaseInsensitive) == 0) {
    const EncodingGuess guess = EncodingDetector::Detect(bytes, LegacyEncoding::Big5);
    return ReadIn(bytes, guess.encoding, guess.confidence);
  }
  if (const auto named = LegacyEncodings::FromName(codePage)) return ReadIn(bytes, *named, 1.0);
  return {ConvertWith(bytes, codePage.toLatin1()), codePage, 1.0};
}

QString DecodeLegacy(const QByteArray& bytes) { return DecodeLegacyDetailed(bytes).text; }

Decoded DecodeDetailed(const QByteArray& bytes, const QString& choice) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = decoder(bytes);
  if (!decoder.hasError()) return {s, QString(), 1.0};
  return DecodeLegacyDetailed(bytes, choice);
}

QString Decode(const QByteArray& bytes) { return DecodeDetailed(bytes).text; }

}  // namespace LegacyText
