#include <gtest/gtest.h>

#include "platform/LegacyText.h"
#include "platform/TextFold.h"

TEST(LegacyText, ValidUtf8IsTakenAsItIsAndOtherwiseBig5) {
  LegacyText::SetCodePage("CP950");
  EXPECT_EQ(LegacyText::Decode(QString("周杰倫").toUtf8()), QString("周杰倫"));
  // "中文" in Big5
  EXPECT_EQ(LegacyText::Decode(QByteArray("\xA4\xA4\xA4\xE5")), QString("中文"));
  EXPECT_EQ(LegacyText::Decode("plain"), QString("plain"));
}

TEST(LegacyText, UnreadableBytesBecomeReplacementCharactersAndTheRestSurvives) {
  LegacyText::SetCodePage("CP950");
  QString s =
      LegacyText::Decode(QByteArray("ab\xFF"
                                    "cd"));
  EXPECT_TRUE(s.startsWith("ab"));
  EXPECT_TRUE(s.endsWith("cd"));
}

TEST(LegacyText, ANamedCodePageIsUsed) {
  LegacyText::SetCodePage("CP1252");
  EXPECT_EQ(LegacyText::Decode(QByteArray("caf\xE9")), QString("café"));
  LegacyText::SetCodePage("CP950");
}

TEST(TextFold, IgnoresCaseWidthAndKanaTypeButNotAccents) {
  EXPECT_EQ(TextFold::Fold("ABC"), TextFold::Fold("abc"));
  EXPECT_EQ(TextFold::Fold("ＡＢＣ"), TextFold::Fold("abc"));     // full width
  EXPECT_EQ(TextFold::Fold("ｶﾀｶﾅ"), TextFold::Fold("カタカナ"));  // half-width katakana
  EXPECT_EQ(TextFold::Fold("ひらがな"), TextFold::Fold("ヒラガナ"));
  EXPECT_NE(TextFold::Fold("café"), TextFold::Fold("cafe"));
  EXPECT_EQ(TextFold::Fold("CAFÉ"), TextFold::Fold("café"));
}

TEST(TextFold, MapsTraditionalToSimplifiedOneCharacterAtATime) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"周杰倫", "周杰伦"},   {"臺灣", "台湾"},     {"後來", "后来"}, {"后来", "后来"},  // already Simplified
      {"電腦ABC", "电脑abc"}, {"한국어", "한국어"},                                      // Hangul untouched
      {"𠀀倫", "𠀀伦"},  // a character beyond the BMP stays whole
  };
  for (const auto& c : cases)
    EXPECT_EQ(TextFold::Fold(QString::fromUtf8(c.text)), QString::fromUtf8(c.folded)) << c.text;
}
