#include <gtest/gtest.h>
#include <iconv.h>

#include <QFile>
#include <QStringList>
#include <cstdio>
#include <vector>

#include "platform/EncodingDetector.h"
#include "platform/LegacyEncoding.h"
#include "platform/LegacyText.h"

namespace {

struct Sample {
  LegacyEncoding encoding;
  QString text;
};

// The titles, artists and albums of tests/data/platform/legacy/texts.tsv.
std::vector<Sample> Samples() {
  QFile file(QStringLiteral(SV_TEST_DATA "/platform/legacy/texts.tsv"));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<Sample> out;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = line.split(u'\t');
    const auto encoding = LegacyEncodings::FromName(fields.value(0));
    EXPECT_TRUE(encoding && fields.size() == 2) << qPrintable(line);
    if (encoding && fields.size() == 2) out.push_back({*encoding, fields[1]});
  }
  return out;
}

QByteArray Encode(const QString& text, LegacyEncoding encoding) {
  iconv_t cd = iconv_open(LegacyEncodings::IconvName(encoding), "UTF-8");
  EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
  QByteArray in = text.toUtf8(), out(in.size() * 4 + 16, '\0');
  char* inPtr = in.data();
  char* outPtr = out.data();
  size_t inLeft = size_t(in.size()), outLeft = size_t(out.size());
  const size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  EXPECT_NE(r, size_t(-1)) << qPrintable(text) << " cannot be written in "
                           << LegacyEncodings::IconvName(encoding);
  out.truncate(out.size() - qsizetype(outLeft));
  return out;
}

bool IsCjk(const QString& encoding) {
  const auto e = LegacyEncodings::FromName(encoding);
  return e && *e != LegacyEncoding::Windows1252 && *e != LegacyEncoding::Windows1251;
}

class LegacyDetection : public ::testing::Test {
 protected:
  void SetUp() override { LegacyText::SetCodePage(LegacyText::kCodePageAuto); }
  void TearDown() override { LegacyText::SetCodePage(LegacyText::kCodePageAuto); }
};

}  // namespace

TEST_F(LegacyDetection, ShortTitlesOfEveryScriptAreReadInTheirOwnEncoding) {
  const std::vector<Sample> samples = Samples();
  ASSERT_GT(samples.size(), 200u);
  int right = 0;
  for (const Sample& s : samples) {
    const QByteArray bytes = Encode(s.text, s.encoding);
    const LegacyText::Decoded d = LegacyText::DecodeDetailed(bytes);
    if (d.text == s.text) {
      ++right;
    } else {
      std::printf("  wrong: %s (%s) read as %s: %s\n", qPrintable(s.text),
                  qPrintable(LegacyEncodings::Name(s.encoding)), qPrintable(d.encoding), qPrintable(d.text));
    }
    // A Western name never turns into Han characters, kana or Hangul.
    if (s.encoding == LegacyEncoding::Windows1252) {
      EXPECT_FALSE(IsCjk(d.encoding)) << qPrintable(s.text);
    }
  }
  const double share = double(right) / double(samples.size());
  std::printf("short texts read right: %d of %zu (%.1f %%)\n", right, samples.size(), 100.0 * share);
  EXPECT_GE(share, 0.90);
}

TEST_F(LegacyDetection, ValidUtf8AndAsciiAreNeverTouched) {
  for (const Sample& s : Samples()) {
    const LegacyText::Decoded d = LegacyText::DecodeDetailed(s.text.toUtf8());
    EXPECT_EQ(d.text, s.text);
    EXPECT_TRUE(d.encoding.isEmpty()) << qPrintable(s.text);
  }
  const LegacyText::Decoded ascii = LegacyText::DecodeDetailed("Ace of Spades\r\n[00:01.00]");
  EXPECT_EQ(ascii.text, QString("Ace of Spades\r\n[00:01.00]"));
  EXPECT_TRUE(ascii.encoding.isEmpty());
}

TEST_F(LegacyDetection, TheCodePageAndAFilesChoiceForceTheirEncoding) {
  const QByteArray gbk = Encode(QStringLiteral("周杰伦 晴天"), LegacyEncoding::Gb18030);
  const QByteArray big5 = Encode(QStringLiteral("周杰倫 晴天"), LegacyEncoding::Big5);
  const struct {
    const char* codePage;
    const char* choice;
    QByteArray bytes;
    const char* text;  // what the bytes hold
    const char* encoding;
    bool readRight;
  } cases[] = {
      {"auto", "", gbk, "周杰伦 晴天", "GB18030", true},
      {"auto", "", big5, "周杰倫 晴天", "Big5", true},
      {"", "", gbk, "周杰伦 晴天", "GB18030", true},     // no key: detect
      {"CP950", "", gbk, "周杰伦 晴天", "Big5", false},  // a named code page forces it
      {"950", "", big5, "周杰倫 晴天", "Big5", true},
      {"auto", "Big5", gbk, "周杰伦 晴天", "Big5", false},        // the file's choice wins over detection
      {"CP950", "GB18030", gbk, "周杰伦 晴天", "GB18030", true},  // and over the code page
      {"CP1252", "", QByteArray("caf\xE9"), "café", "windows-1252", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.codePage) + "/" + c.choice + ": " + c.text);
    LegacyText::SetCodePage(QString::fromLatin1(c.codePage));
    const LegacyText::Decoded d = LegacyText::DecodeDetailed(c.bytes, QString::fromLatin1(c.choice));
    EXPECT_EQ(d.encoding, QString::fromLatin1(c.encoding));
    EXPECT_EQ(d.text == QString::fromUtf8(c.text), c.readRight) << qPrintable(d.text);
  }
}

TEST_F(LegacyDetection, ConfidenceGrowsWithTheEvidence) {
  const EncodingGuess shortGuess =
      EncodingDetector::Detect(Encode(QStringLiteral("晴天"), LegacyEncoding::Big5));
  const EncodingGuess longGuess = EncodingDetector::Detect(
      Encode(QStringLiteral("月亮代表我的心 鄧麗君 甜蜜蜜 小城故事"), LegacyEncoding::Big5));
  EXPECT_EQ(shortGuess.encoding, LegacyEncoding::Big5);
  EXPECT_EQ(longGuess.encoding, LegacyEncoding::Big5);
  EXPECT_GT(longGuess.confidence, shortGuess.confidence);
  EXPECT_GT(longGuess.confidence, 0.5);
  EXPECT_LT(longGuess.confidence, 1.0);
}

TEST_F(LegacyDetection, ALongFileIsToldFromItsLegacyLinesWhereverTheyStart) {
  // Far more ASCII than the detector samples, then the only legacy text, then more of each.
  QByteArray text;
  for (int i = 0; i < 2000; ++i) text += "#EXTINF:215,Artist - Title\r\n";
  const QByteArray gbk = Encode(QStringLiteral("周杰伦 - 晴天\r\n"), LegacyEncoding::Gb18030);
  text += gbk;
  for (int i = 0; i < 2000; ++i) text += "#EXTINF:215,Artist - Title\r\n" + gbk;
  const LegacyText::Decoded d = LegacyText::DecodeDetailed(text);
  EXPECT_EQ(d.encoding, QString("GB18030"));
  EXPECT_TRUE(d.text.endsWith(QStringLiteral("周杰伦 - 晴天\r\n")));
}
