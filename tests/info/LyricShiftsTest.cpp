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

// A file written before CUE tracks had shifts of their own reads as it did: its whole-file shift
// is every track's until a track is given one of its own, 0 included.
TEST(LyricShifts, CueTracksKeepTheirOwnShiftsBesideAnOlderFilesOne) {
  QTemporaryDir dir;
  const QString path = dir.filePath(LyricShifts::kFileName);
  const QString image = "/music/image.flac";
  {
    QFile old(path);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("1.5\t/music/image.flac\n-0.5\t/music/a.mp3\n");
  }
  const QString first = LyricShifts::CueTrack(0),
                third = LyricShifts::CueTrack(((3 * 60 + 25) * 75 + 40) * 2352);
  EXPECT_EQ(first, "00:00:00");
  EXPECT_EQ(third, "03:25:40");
  EXPECT_EQ(LyricShifts::CueTrack(2 * 3600 * 75 * 2352 + 2351), "120:00:00");  // within its first frame
  {
    LyricShifts shifts(path);
    EXPECT_EQ(shifts.ShiftOf("/music/a.mp3"), -0.5);
    EXPECT_EQ(shifts.ShiftOf(image), 1.5);
    EXPECT_EQ(shifts.ShiftOf(image, third), 1.5);
    ASSERT_TRUE(shifts.SetShift(image, 0.5, third));
    ASSERT_TRUE(shifts.SetShift(image, 0, first));
  }
  LyricShifts again(path);
  const struct {
    QString track;
    double shift;
  } cases[] = {{QString(), 1.5}, {first, 0.0}, {LyricShifts::CueTrack(75 * 2352), 1.5}, {third, 0.5}};
  for (const auto& c : cases) EXPECT_EQ(again.ShiftOf(image, c.track), c.shift) << c.track.toStdString();
  EXPECT_EQ(again.ShiftOf("/music/a.mp3", first), -0.5) << "a file's shift stands for a track of it";
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The older lines stay as they were; a track's line is a seconds, a tab and a key as before.
  EXPECT_EQ(f.readAll(), QByteArray("1.5\t/music/image.flac\n-0.5\t/music/a.mp3\n"
                                    "0.5\t/music/image.flac\t03:25:40\n0\t/music/image.flac\t00:00:00\n"));
  // Without a file's shift to stand against, a track's 0 is forgotten.
  ASSERT_TRUE(again.SetShift(image, 0));
  ASSERT_TRUE(again.SetShift(image, 0, third));
  EXPECT_EQ(again.ShiftOf(image, third), 0.0);
  QFile written(path);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll(), QByteArray("-0.5\t/music/a.mp3\n0\t/music/image.flac\t00:00:00\n"));
  EXPECT_EQ(LyricShifts::Parse("0\t/music/image.flac\n0\t/x\t1:2:3\n"), (QHash<QString, double>{}));
}
