#include "storage/ModTextFile.h"

#include <QFile>
#include <QStringDecoder>

#include "platform/LegacyText.h"
#include "platform/RegularFile.h"

namespace ModTextFile {

QByteArray ReadFileBytes(const QString& path, qint64 count) {
  if (count <= 0) return RegularFile::ReadAll(path, RegularFile::kTextLimit);
  RegularFile opened(path);
  QFile file;
  if (!opened.OpenInto(file)) return {};
  return file.read(count);
}

QString DecodeUtf8(const QByteArray& bytes) {
  if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
  return QString::fromUtf8(bytes);
}

TextLines DecodeTextLines(const QByteArray& bytes, const QString& choice) {
  if (bytes.isEmpty()) return {};
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  const auto b1 = bytes.size() > 1 ? static_cast<unsigned char>(bytes[1]) : 0;
  TextLines out;
  QString text;
  if ((b0 == 0xFF && b1 == 0xFE) || (b0 == 0xFE && b1 == 0xFF)) {
    QStringDecoder decoder(b0 == 0xFF ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
    // A trailing odd byte is not a whole code unit and is dropped.
    text = decoder.decode(bytes.mid(2, (bytes.size() - 2) & ~qsizetype(1)));
  } else if (bytes.startsWith("\xEF\xBB\xBF")) {
    text = DecodeUtf8(bytes);
  } else {
    LegacyText::Decoded d = LegacyText::DecodeDetailed(bytes, choice);
    text = std::move(d.text);
    out.encoding = d.encoding;
    out.confidence = d.confidence;
  }
  out.lines =
      text.split(text.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n"));
  return out;
}

QStringList SplitTextLines(const QByteArray& bytes) { return DecodeTextLines(bytes).lines; }

TextLines ReadTextFile(const QString& path, const QString& choice) {
  return DecodeTextLines(ReadFileBytes(path), choice);
}

QStringList ReadTextLines(const QString& path) { return SplitTextLines(ReadFileBytes(path)); }

}  // namespace ModTextFile
