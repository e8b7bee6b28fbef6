// The user's lyric shifts: kept per song in the player's own file, across a restart.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "info/LyricShifts.h"

TEST(LyricShifts, KeptPerSongAcrossARestartAndForgottenAtZero) {
  QTemporaryDir dir;
  const QString path = dir.filePath(LyricShifts::kFileName);
  {
    LyricShifts shifts(path);
    EXPECT_EQ(shifts.ShiftOf("/music/a.mp3"), 0.0);
    ASSERT_TRUE(shifts.SetShift("/music/a.mp3", 1.5));
    ASSERT_TRUE(shifts.SetShift("/music/b b.mp3", -0.5));
    ASSERT_TRUE(shifts.SetShift("/music/a.mp3", 1.0));
  }
  LyricShifts again(path);
  EXPECT_EQ(again.ShiftOf("/music/a.mp3"), 1.0);
  EXPECT_EQ(again.ShiftOf("/music/b b.mp3"), -0.5);
  ASSERT_TRUE(again.SetShift("/music/a.mp3", 0));
  EXPECT_EQ(LyricShifts(path).ShiftOf("/music/a.mp3"), 0.0);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), QByteArray("-0.5\t/music/b b.mp3\n"));
  EXPECT_EQ(f.permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
}

TEST(LyricShifts, DamagedLinesAreSkippedAndTheOldestGoFirst) {
  const QHash<QString, double> read = LyricShifts::Parse(
      "1.5\t/a\n"
      "nan\t/b\n"
      "1e300\t/c\n"
      "x\t/d\n"
      "\t/e\n"
      "2\n"
      "0\t/f\n"
      "-2\t/a\n"
      "\xff\xfe");
  EXPECT_EQ(read, (QHash<QString, double>{{"/a", -2.0}}));

  QByteArray many;
  for (int i = 0; i <= LyricShifts::kMaxSongs; ++i) many += "0.5\t/s" + QByteArray::number(i) + "\n";
  QStringList order;
  const QHash<QString, double> capped = LyricShifts::Parse(many, &order);
  EXPECT_EQ(capped.size(), LyricShifts::kMaxSongs);
  EXPECT_FALSE(capped.contains("/s0"));
  EXPECT_EQ(order.first(), "/s1");
}
