#include <gtest/gtest.h>

#include "platform/HanTables.h"
#include "platform/PinyinSpelling.h"

using namespace Qt::StringLiterals;

TEST(PinyinSpelling, AFieldWithHanIsSpeltInFullAndInInitials) {
  const struct {
    const char* field;  // folded
    QByteArray spelt;
  } cases[] = {
      {"周杰伦", "zhoujielun\0zjl\0"_ba},
      {"绿色", "lvse\0ls\0"_ba},                         // ü is written v
      {"中a文", "zhongawen\0zaw\0"_ba},                  // other characters stand as themselves
      {"爱你 love you", "ainiloveyou\0anloveyou\0"_ba},  // blanks left out, as in the query
      {"宇多田ヒカル", "yuduotianヒカル\0ydtヒカル\0"_ba},
      {"𠀀周", "𠀀zhou\0𠀀z\0"_ba},  // a character beyond the BMP stays whole
      {"abc", ""_ba},                // no Han: nothing to spell
      {"ヒカル", ""_ba},
  };
  for (const auto& c : cases) {
    QByteArray out = "x";
    EXPECT_EQ(PinyinSpelling::AppendField(QString::fromUtf8(c.field), out), !c.spelt.isEmpty()) << c.field;
    EXPECT_EQ(out, "x" + c.spelt) << c.field;
  }
}

TEST(PinyinSpelling, OnlyAQueryOfLettersAndBlanksIsPinyin) {
  const struct {
    const char* folded;
    const char* letters;
  } cases[] = {
      {"zjl", "zjl"}, {"zhou jie lun", "zhoujielun"}, {"zjl1", ""}, {"周", ""}, {"café", ""}, {"   ", ""},
      {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PinyinSpelling::QueryLetters(QString::fromUtf8(c.folded)), QByteArray(c.letters)) << c.folded;
}

TEST(HanTables, MostCommonReadingAndSimplifiedForm) {
  const struct {
    char16_t c;
    const char* pinyin;
    char16_t simplified;
  } cases[] = {
      {u'周', "zhou", u'周'}, {u'倫', "lun", u'伦'}, {u'重', "zhong", u'重'},
      {u'樂', "le", u'乐'},   {u'a', "", u'a'},      {u'ー', "", u'ー'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HanTables::Pinyin(c.c), c.pinyin) << int(c.c);
    EXPECT_EQ(HanTables::Simplified(c.c), c.simplified) << int(c.c);
  }
}
