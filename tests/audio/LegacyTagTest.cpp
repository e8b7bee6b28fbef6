// Tag texts stored without an encoding of their own (ID3v1, ISO-8859-1 frames of ID3v2), read a
// whole tag at a time.

#include <gtest/gtest.h>
#include <iconv.h>

#include <QFile>
#include <QTemporaryDir>

#include "audio/AudioLibrary.h"
#include "audio/TagFormat.h"
#include "platform/LegacyText.h"

namespace {

QByteArray Encode(const char* utf8, const char* codePage) {
  iconv_t cd = iconv_open(codePage, "UTF-8");
  QByteArray in(utf8), out(in.size() * 4 + 4, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
  iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  out.truncate(out.size() - qsizetype(outLeft));
  return out;
}

// An ID3v2.3 text frame: encoding 0 (ISO-8859-1) or 1 (UTF-16 with a mark), then the text.
QByteArray Frame(const char* id, char encoding, const QByteArray& text) {
  const QByteArray body = QByteArray(1, encoding) + text;
  QByteArray f(id, 4);
  for (int shift : {24, 16, 8, 0}) f += char((body.size() >> shift) & 0xFF);
  return f + QByteArray(2, '\0') + body;
}

QByteArray Id3v2(const QByteArray& frames) {
  QByteArray h("ID3\x03\x00\x00", 6);
  for (int shift : {21, 14, 7, 0}) h += char((frames.size() >> shift) & 0x7F);
  return h + frames;
}

QByteArray Id3v1(const QByteArray& title, const QByteArray& artist, const QByteArray& album) {
  auto field = [](const QByteArray& b, int width) {
    return b.left(width) + QByteArray(width - qMin(int(b.size()), width), '\0');
  };
  return "TAG" + field(title, 30) + field(artist, 30) + field(album, 30) + "2005" + field({}, 30) + '\xFF';
}

class LegacyTags : public ::testing::Test {
 protected:
  void SetUp() override {
    LegacyText::SetCodePage(LegacyText::kCodePageAuto);
    QFile mp3(QStringLiteral(SV_TEST_DATA "/audio/plain22.mp3"));
    ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
    m_audio = mp3.readAll();
    m_audio.chop(128);  // its own ID3v1 tag
  }
  QString Write(const QByteArray& front, const QByteArray& back = {}) {
    const QString path = m_dir.filePath(QString::number(++m_count) + QStringLiteral(".mp3"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(front + m_audio + back);
    return path;
  }
  QTemporaryDir m_dir;
  QByteArray m_audio;
  int m_count = 0;
};

const QString kFields = QStringLiteral("%TITL|%ARTI|%ALBM");

}  // namespace

TEST_F(LegacyTags, EveryUnmarkedTextOfATagIsReadInOneEncoding) {
  const struct {
    const char* what;
    QByteArray front, back;
    int type;
    const char* fields;
    const char* encoding;
  } cases[] = {
      {"GBK ID3v1: the two-character title goes with the artist and album",
       {},
       Id3v1(Encode("浮夸", "GB18030"), Encode("陈奕迅", "GB18030"), Encode("陈奕迅 2005 年专辑", "GB18030")),
       AudioLibrary::TagID3,
       "浮夸|陈奕迅|陈奕迅 2005 年专辑",
       "GB18030"},
      {"Shift-JIS ISO-8859-1 frames",
       Id3v2(Frame("TIT2", 0, Encode("糸", "CP932")) + Frame("TPE1", 0, Encode("中島みゆき", "CP932")) +
             Frame("TALB", 0, Encode("時代 ありがとう", "CP932"))),
       {},
       AudioLibrary::TagID3v2,
       "糸|中島みゆき|時代 ありがとう",
       "Shift-JIS"},
      {"real Latin-1 stays Latin-1",
       Id3v2(Frame("TIT2", 0, "Ace of Spades") + Frame("TPE1", 0, Encode("Motörhead", "CP1252")) +
             Frame("TALB", 0, Encode("Café Sigur Rós", "CP1252"))),
       {},
       AudioLibrary::TagID3v2,
       "Ace of Spades|Motörhead|Café Sigur Rós",
       "windows-1252"},
      {"a UTF-16 frame is left as it is beside Big5 ones",
       Id3v2(Frame("TIT2", 0, Encode("月亮代表我的心", "BIG5-HKSCS")) +
             Frame("TPE1", 0, Encode("鄧麗君", "BIG5-HKSCS")) +
             Frame("TALB", 1, QByteArray("\xFF\xFE\x0A\x4E\x1F\x57", 6))),
       {},
       AudioLibrary::TagID3v2,
       "月亮代表我的心|鄧麗君|上土",
       "Big5"},
      {"UTF-8 in ISO-8859-1 frames is UTF-8",
       Id3v2(Frame("TIT2", 0, QString("晴天").toUtf8()) + Frame("TPE1", 0, "Jay")),
       {},
       AudioLibrary::TagID3v2,
       "晴天|Jay|",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TagFormat::Blocks blocks = TagFormat::ReadBlocks(Write(c.front, c.back));
    EXPECT_EQ(TagFormat::EvaluateType(blocks, kFields, c.type), QString::fromUtf8(c.fields));
    const std::optional<TagFormat::Fields>* block = blocks.ByType(c.type);
    ASSERT_TRUE(block && *block);
    EXPECT_EQ((*block)->encoding, QString::fromUtf8(c.encoding));
  }
}

TEST_F(LegacyTags, AChoiceForTheFileWinsOverDetection) {
  const QString path = Write({}, Id3v1(Encode("周杰伦", "GB18030"), Encode("晴天", "GB18030"), {}));
  const TagFormat::Blocks detected = TagFormat::ReadBlocks(path);
  EXPECT_EQ(TagFormat::EvaluateType(detected, kFields, AudioLibrary::TagID3), QString("周杰伦|晴天|"));
  const TagFormat::Blocks chosen = TagFormat::ReadBlocks(path, QStringLiteral("Big5"));
  EXPECT_EQ(chosen.id3v1->encoding, QString("Big5"));
  EXPECT_EQ(chosen.id3v1->confidence, 1.0);
  EXPECT_NE(chosen.id3v1->title, QString("周杰伦"));
}
