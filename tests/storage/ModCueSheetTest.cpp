#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "StorageTestUtil.h"
#include "storage/ModCueSheet.h"
#include "storage/PlaylistPage.h"

using namespace ModCueSheet;

namespace {

// A stand-in for the audio library: every file "decodes" to a length that depends on its name.
StreamInfo FakeOpen(const QString& path) {
  StreamInfo s;
  if (path.endsWith("missing.flac") || path.isEmpty()) return s;
  s.opened = true;
  s.lengthBytes = path.endsWith("b.wav") ? 2000000 : 100000000;
  s.fileSize = 5000;
  s.samples = 44100;
  s.bitRate = 1411;
  s.channels = 2;
  return s;
}

std::vector<ItemPtr> Tracks(const QStringList& lines) {
  return BuildTracks(ReadWorkingRecords(lines, "/cd/sheet.cue"), FakeOpen, {});
}

}  // namespace

TEST(CueSheet, CommandLineSplitting) {
  struct Case {
    const char* line;
    QStringList tokens;
  } cases[] = {
      {"TITLE One", {"TITLE", "One"}},
      {"TITLE \"Several words here\"", {"TITLE", "Several words here"}},
      {"  FILE\t\"a b.wav\"   WAVE ", {"FILE", "a b.wav", "WAVE"}},
      {"FILE C:\\music\\a.wav WAVE", {"FILE", "C:\\music\\a.wav", "WAVE"}},
      {"TITLE \"say \\\"hi\\\"\"", {"TITLE", "say \"hi\""}},
      {"TITLE \"a\\\\\" b", {"TITLE", "a\\", "b"}},
      {"TITLE \"\"", {"TITLE", ""}},
      {"TITLE \"unterminated quote", {"TITLE", "unterminated quote"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitCommandLine(c.line), c.tokens);
  }
}

TEST(CueSheet, OneFileSheet) {
  const QStringList sheet = {"PERFORMER A",          "TITLE Album",         "REM DATE 1999",
                             "rem genre Pop",        "FILE cd.flac WAVE",   "  TRACK 01 AUDIO",
                             "    TITLE One",        "    PERFORMER Other", "    INDEX 01 00:02:00",
                             "  TRACK 02 AUDIO",     "    TITLE Two",       "    INDEX 00 03:08:00",
                             "    INDEX 01 03:10:37"};
  const auto t = Tracks(sheet);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->File, "/cd/cd.flac");
  EXPECT_EQ(t[0]->FileType, "FLAC");
  // A track's own PERFORMER is its artist; the sheet's stands for tracks without one.
  EXPECT_EQ(t[0]->Artist, "Other");
  EXPECT_EQ(t[0]->FullTitle, "Other - Album (1999) 01.One");
  EXPECT_EQ(t[1]->Artist, "A");
  EXPECT_EQ(t[0]->Album, "Album");
  EXPECT_EQ(t[0]->Year, "1999");
  EXPECT_EQ(t[0]->Genre, "");  // sub-keywords are case-sensitive
  EXPECT_EQ(t[0]->Offset, 0);  // track 1 starts at 0 whatever its INDEX 01 says
  EXPECT_EQ(t[0]->Length, 33603024);
  EXPECT_EQ(t[0]->Time, 33603024.0f);
  EXPECT_EQ(t[0]->Track, "01");
  EXPECT_EQ(t[1]->Offset, 33603024);
  EXPECT_EQ(t[1]->Length, 100000000);
  // The track's share of the file's 5000 bytes, as its bit rate counts them.
  EXPECT_EQ(t[1]->FileSize, 3320);
  EXPECT_EQ(t[1]->FullTitle, "A - Album (1999) 02.Two");
  for (const auto& it : t) {
    EXPECT_TRUE(it->Tag && it->Cue);
    EXPECT_EQ(it->Samples, 44100);
    EXPECT_EQ(it->BitRate, 1411);
    EXPECT_EQ(it->Channel, 2);
  }
  EXPECT_EQ(
      Tracks({"REM GENRE Rock", "TITLE \"Two Words\"", "TITLE Two Words", "FILE x.wav WAVE", "TRACK 1 AUDIO"})
          .at(0)
          ->Genre,
      "Rock");
  // Only spaces are trimmed from a line: a trailing ideographic space stays in the title.
  EXPECT_EQ(Tracks({"FILE x.wav WAVE", "TRACK 01 AUDIO", QStringLiteral("TITLE \u6b4c\u3000")}).at(0)->Title,
            QStringLiteral("\u6b4c\u3000"));
}

TEST(CueSheet, SeveralFilesSheet) {
  const auto t = Tracks({"FILE a.wav WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "FILE b.wav WAVE",
                         "TRACK 02 AUDIO", "INDEX 01 00:00:00", "TRACK 03 AUDIO", "INDEX 01 00:01:00",
                         "FILE missing.flac WAVE", "TRACK 04 AUDIO", "INDEX 01 00:00:00"});
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0]->File, "/cd/a.wav");
  EXPECT_EQ(t[0]->Length, 0);  // to the file's end
  EXPECT_EQ(t[0]->Time, 100000000.0f);
  EXPECT_EQ(t[1]->File, "/cd/b.wav");
  // b.wav holds tracks 2 and 3: track 2 is its first second, and that share of its bytes.
  EXPECT_EQ(t[1]->Time, 75 * 2352);
  EXPECT_EQ(t[1]->FileSize, 441);
  EXPECT_EQ(t[1]->Length, 75 * 2352);
  // No FILE line of its own: the file named last, from its index to that file's end.
  EXPECT_EQ(t[2]->File, "/cd/b.wav");
  EXPECT_EQ(t[2]->Offset, 75 * 2352);
  EXPECT_EQ(t[2]->Length, 0);
  EXPECT_EQ(t[2]->Time, 2000000.0f - 75 * 2352);
  EXPECT_EQ(t[3]->File, "/cd/missing.flac");
  EXPECT_EQ(t[3]->Time, 0.0f);
  EXPECT_EQ(t[3]->Samples, 44100);  // carried over from the last file that opened
}

// An image with a second file for its last tracks: the first file's tracks end where that file
// ends, whatever the second file's index says.
TEST(CueSheet, OneFileSheetThatChangesFile) {
  const auto t = Tracks({"FILE a.wav WAVE", "TRACK 01 AUDIO", "INDEX 01 00:00:00", "TRACK 02 AUDIO",
                         "INDEX 01 00:01:00", "FILE b.wav WAVE", "TRACK 03 AUDIO", "INDEX 01 00:02:00",
                         "TRACK 04 AUDIO", "INDEX 01 00:05:00"});
  ASSERT_EQ(t.size(), 4u);
  const char* files[] = {"/cd/a.wav", "/cd/a.wav", "/cd/b.wav", "/cd/b.wav"};
  const int offsets[] = {0, 75 * 2352, 2 * 75 * 2352, 5 * 75 * 2352};
  const int lengths[] = {75 * 2352, 0, 5 * 75 * 2352, 0};
  const float times[] = {75 * 2352, 100000000.0f - 75 * 2352, 3 * 75 * 2352, 2000000.0f - 5 * 75 * 2352};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t[size_t(i)]->File, files[i]);
    EXPECT_EQ(t[size_t(i)]->Offset, offsets[i]);
    EXPECT_EQ(t[size_t(i)]->Length, lengths[i]);
    EXPECT_EQ(t[size_t(i)]->Time, times[i]);
  }
}

// Where tracks lie and how long they are when they run to their file's end from past its start,
// when their audio does not open, when an index lies beyond the sound, and past 2^31 bytes.
TEST(CueSheet, TrackPlacesAndLengths) {
  constexpr qint64 kSecond = 176400, kHour = 3600 * kSecond;
  const auto open = [](const QString& path) {
    StreamInfo s;
    if (path.endsWith("missing.flac")) return s;
    const bool longOne = path.endsWith("long.flac");
    s.opened = true;
    s.lengthBytes = longOne ? 4 * kHour : 3 * kSecond;
    s.fileSize = longOne ? 600000000 : 3 * kSecond + 44;
    return s;
  };
  const QStringList twoFiles = {"FILE a.wav WAVE", "TRACK 01 AUDIO",    "INDEX 01 00:00:00",
                                "TRACK 02 AUDIO",  "INDEX 01 00:01:00", "FILE b.wav WAVE",
                                "TRACK 03 AUDIO",  "INDEX 01 00:00:00"};
  const QStringList pregap = {"FILE a.wav WAVE", "TRACK 01 AUDIO",    "INDEX 01 00:00:00", "FILE c.wav WAVE",
                              "TRACK 02 AUDIO",  "INDEX 00 00:00:00", "INDEX 01 00:01:00"};
  const QStringList unopened = {"FILE missing.flac WAVE", "TRACK 01 AUDIO", "TRACK 02 AUDIO",
                                "INDEX 01 03:10:37"};
  const QStringList beyond = {"FILE a.wav WAVE", "TRACK 01 AUDIO", "TRACK 02 AUDIO", "INDEX 01 00:05:00"};
  const QStringList hours = {"FILE long.flac WAVE", "TRACK 01 AUDIO", "TRACK 02 AUDIO",
                             "INDEX 01 203:00:00",  "TRACK 03 AUDIO", "INDEX 01 230:00:00"};
  struct Case {
    const char* what;
    const QStringList& sheet;
    int track;
    qint64 offset, length, time, fileSize;
  } cases[] = {
      {"from 1 s to its file's end", twoFiles, 2, kSecond, 0, 2 * kSecond, 352829},
      {"a file's last track after a pregap", pregap, 2, kSecond, 0, 2 * kSecond, 352829},
      {"audio that does not open", unopened, 2, 33603024, 0, 0, 0},
      {"an index beyond the sound", beyond, 2, 5 * kSecond, 3 * kSecond, 0, 0},
      {"the track before it ends with the sound", beyond, 1, 0, 5 * kSecond, 3 * kSecond, 3 * kSecond + 44},
      {"past 2^31 bytes", hours, 2, 203 * 60 * kSecond, 230 * 60 * kSecond, 27 * 60 * kSecond, 67500000},
      {"the last of them", hours, 3, 230 * 60 * kSecond, 4 * kHour, 10 * 60 * kSecond, 25000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto t = BuildTracks(ReadWorkingRecords(c.sheet, "/cd/sheet.cue"), open, {});
    ASSERT_GE(int(t.size()), c.track);
    const clsItem& it = *t[size_t(c.track) - 1];
    EXPECT_EQ(it.Offset, c.offset);
    EXPECT_EQ(it.Length, c.length);
    EXPECT_EQ(it.Time, float(c.time));
    EXPECT_EQ(it.FileSize, c.fileSize);
    for (const ItemPtr& any : t) {
      EXPECT_GE(any->Time, 0.0f);
      EXPECT_GE(any->FileSize, 0);
      EXPECT_GE(any->Offset, 0);
      EXPECT_GE(any->Length, 0);
    }
  }
}

TEST(CueSheet, AbsoluteFileNamesAreTakenAsTheyAre) {
  const struct {
    const char* named;
    const char* file;
  } cases[] = {
      {"\"/music/cd.flac\"", "/music/cd.flac"},
      {"C:\\rips\\cd.flac", "C:\\rips\\cd.flac"},
      {"sub\\cd.flac", "/cd/sub/cd.flac"},
      {"cd.flac", "/cd/cd.flac"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const auto t = Tracks({QStringLiteral("FILE %1 WAVE").arg(c.named), "TRACK 01 AUDIO"});
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->File, c.file);
  }
}

TEST(CueSheet, BadSheets) {
  EXPECT_TRUE(Tracks({"PERFORMER A", "FILE cd.wav WAVE"}).empty());                 // no TRACK
  EXPECT_TRUE(Tracks({"TRACK 01 AUDIO", "TITLE x", "INDEX 01 00:00:00"}).empty());  // no FILE at all
  EXPECT_TRUE(Tracks({"FILE \"cd.wav WAVE", "TRACK 01 AUDIO"}).empty());  // the quote swallows the type
  const auto huge = Tracks({"FILE cd.wav WAVE", "TRACK 01 AUDIO", "TRACK 02 AUDIO",
                            "INDEX 01 4294567296:00:00", "TRACK 03 AUDIO", "INDEX 01 1:xx:00"});
  ASSERT_EQ(huge.size(), 3u);
  EXPECT_EQ(huge[1]->Offset, 0);
  EXPECT_EQ(huge[2]->Offset, 0);
  EXPECT_EQ(SheetTimeBytes("03:10:37"), 33603024);
  EXPECT_EQ(SheetTimeBytes("03:10"), 0);
  EXPECT_EQ(SheetTimeBytes("-1:00:00"), 0);

  QStringList many = {"FILE cd.wav WAVE"};
  for (int i = 1; i <= 1000; ++i)
    many << QString("TRACK %1 AUDIO").arg(i)
         << QString("INDEX 01 %1:%2:00").arg((i - 1) / 60).arg((i - 1) % 60);
  const auto thousand = Tracks(many);
  ASSERT_EQ(thousand.size(), 1000u);
  EXPECT_EQ(thousand[999]->Offset, 999 * 75 * 2352);
  EXPECT_EQ(thousand[998]->Length, thousand[999]->Offset);
  EXPECT_EQ(thousand[999]->Track, "1000");
}

TEST(CueSheet, RealFilesAndTheConvertedFileMend) {
  StorageTest::UseBuiltInFormats();
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(StorageTest::Fixture("stereo.wav"), dir.filePath("cd.wav")));
  // The sheet names cd.flac, which was converted to cd.wav; it is in the legacy code page.
  const QByteArray sheet =
      "PERFORMER \"\xBA\x71\"\r\nFILE cd.flac WAVE\r\nTRACK 01 AUDIO\r\nTITLE One\r\n"
      "INDEX 01 00:00:00\r\nTRACK 02 AUDIO\r\nINDEX 01 00:00:01\r\n";
  ASSERT_TRUE(StorageTest::WriteFile(dir.filePath("SHEET.CUE"), sheet));
  PlaylistPage page;
  page.AddPlayList(dir.filePath("SHEET.CUE"));
  ASSERT_EQ(page.List.P_Full_Count(), 2);
  const ItemPtr two = page.List.P_Full_Item(1);
  EXPECT_EQ(two->File, dir.filePath("cd.wav"));
  EXPECT_EQ(two->Artist, QStringLiteral("歌"));
  EXPECT_EQ(two->Offset, 2352);
  EXPECT_EQ(two->Length, 3528);  // 0.02 s decoded as 44 100 Hz stereo
  EXPECT_EQ(two->Samples, 44100);
  EXPECT_EQ(two->Channel, 2);

  // Two candidates: nothing is guessed.
  ASSERT_TRUE(QFile::copy(StorageTest::Fixture("short.wav"), dir.filePath("cd.mp3")));
  EXPECT_EQ(ResolveConverted(dir.filePath("cd.flac")), dir.filePath("cd.flac"));
}
