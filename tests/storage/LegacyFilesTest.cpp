// Whole lyric files, cue sheets and playlists in each legacy encoding, and in UTF-16 with a mark.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <cstdio>

#include "platform/LegacyText.h"
#include "storage/ModTextFile.h"

namespace {

const QString kFolder = QStringLiteral(SV_TEST_DATA "/platform/legacy/");

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
  return f.readAll();
}

// The encoding a fixture is in, from the start of its name.
QString EncodingOfName(const QString& name) {
  for (const char* e : {"Big5", "GB18030", "Shift-JIS", "EUC-KR", "windows-1251", "windows-1252"})
    if (name.startsWith(QString::fromLatin1(e).toLower() + u'-')) return QString::fromLatin1(e);
  return QString();
}

}  // namespace

TEST(LegacyFiles, EachFileIsReadInTheEncodingOfItsOwnBytes) {
  LegacyText::SetCodePage(LegacyText::kCodePageAuto);
  const QStringList names = QDir(kFolder + "source").entryList(QDir::Files, QDir::Name);
  ASSERT_GE(names.size(), 12);
  int right = 0;
  for (const QString& name : names) {
    SCOPED_TRACE(qPrintable(name));
    const QStringList expected = QString::fromUtf8(ReadAll(kFolder + "source/" + name)).split(u'\n');
    const ModTextFile::TextLines read = ModTextFile::ReadTextFile(kFolder + name);
    const bool ok = read.lines == expected && read.encoding == EncodingOfName(name);
    EXPECT_TRUE(ok) << "read as " << qPrintable(read.encoding) << ": " << qPrintable(read.lines.join(u'|'));
    EXPECT_GT(read.confidence, 0.5);
    right += ok;
  }
  std::printf("whole files read right: %d of %lld\n", right, static_cast<long long>(names.size()));
}

TEST(LegacyFiles, Utf16WithAMarkIsReadWhateverItsLineEnds) {
  const QString text = QString::fromUtf8(ReadAll(kFolder + "source/big5-night.lrc"));
  const QStringList lines = text.split(u'\n');
  for (QStringConverter::Encoding e : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
    for (const char* ends : {"\n", "\r\n"}) {
      QStringEncoder encode(e, QStringConverter::Flag::WriteBom);
      const QByteArray bytes = encode(QString(text).replace(u'\n', QString::fromLatin1(ends)));
      const ModTextFile::TextLines read = ModTextFile::DecodeTextLines(bytes);
      EXPECT_EQ(read.lines, lines) << int(e) << (ends[0] == '\r' ? " CR LF" : " LF");
      EXPECT_TRUE(read.encoding.isEmpty());
    }
  }
}
