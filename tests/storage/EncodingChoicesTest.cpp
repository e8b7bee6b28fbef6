#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "storage/EncodingChoices.h"

TEST(EncodingChoices, ChoicesAreKeptAcrossStartsAndUnknownLinesSkipped) {
  QTemporaryDir dir;
  const QString path = dir.filePath(kEncodingChoicesFile);
  {
    EncodingChoices choices(path);  // no file yet
    EXPECT_TRUE(choices.Choice("/music/a.mp3").isEmpty());
    EXPECT_TRUE(choices.SetChoice("/music/a.mp3", "gbk"));  // any name of the encoding
    EXPECT_TRUE(choices.SetChoice(QString::fromUtf8("/music/晴天 b.mp3"), "Shift-JIS"));
    EXPECT_TRUE(choices.SetChoice("/music/c.mp3", "Big5"));
    EXPECT_TRUE(choices.SetChoice("/music/c.mp3", ""));  // forgotten
    EXPECT_EQ(choices.Choice("/music/a.mp3"), QString("GB18030"));
  }
  EncodingChoices again(path);
  EXPECT_EQ(again.Choice("/music/a.mp3"), QString("GB18030"));
  EXPECT_EQ(again.Choice(QString::fromUtf8("/music/晴天 b.mp3")), QString("Shift-JIS"));
  EXPECT_TRUE(again.Choice("/music/c.mp3").isEmpty());

  const auto parsed = EncodingChoices::Parse("Big5\t/x.mp3\nKOI8-U\t/y.mp3\nno tab\n\t/z.mp3\nBig5\t\n");
  EXPECT_EQ(parsed.size(), 1);
  EXPECT_EQ(parsed.value("/x.mp3"), QString("Big5"));
  // A name with a line break cannot be a line of the file.
  EXPECT_FALSE(EncodingChoices::Serialize({{"/a\nb.mp3", "Big5"}}).contains("Big5"));
}
