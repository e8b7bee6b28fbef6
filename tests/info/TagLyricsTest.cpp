// Lyrics from a song's tags, word-timed lines, and the Traditional display of lyrics.

#include <gtest/gtest.h>
#include <taglib/vorbisfile.h>

#include <QFile>
#include <QTemporaryDir>

#include "info/LrcState.h"
#include "info/TagLyrics.h"

namespace {

const QString kLyrics = QStringLiteral(SV_TEST_DATA "/info/lyrics/");

using TL = std::vector<std::pair<std::string, float>>;

TL Timeline(const modLrc::LrcState& lrc) {
  TL out;
  for (const modLrc::LrcLine& l : lrc.LrcLines) out.emplace_back(l.LyricText.toStdString(), l.StartTime);
  return out;
}

std::string Words(const modLrc::LrcLine& line) {
  std::string out;
  for (const modLrc::LrcWord& w : line.Words)
    out += QString("%1@%2[%3+%4] ").arg(w.Text).arg(w.StartTime).arg(w.From).arg(w.Length).toStdString();
  return out;
}

bool Load(modLrc::LrcState& lrc, const QString& song) {
  return lrc.LoadLyrics(modLrc::LrcPathOf(song), song);
}

TEST(TagLyrics, EachTagKindGivesTheFirstTimedLyrics) {
  modLrc::LrcState lyrics;
  const struct {
    const char* file;
    const char* source;
    TL timeline;
  } cases[] = {
      // SYLT wins over the timed USLT after it; entries that start with a break open a line.
      {"sylt.mp3", "sylt", {{"我愛你", 1}, {"second line", 4}, {"", 7}}},
      // A SYLT in MPEG frames and an untimed USLT are passed over.
      {"uslt.mp3", "uslt", {{"one two three", 1}, {"end", 6}, {"", 11}}},
      {"lyrics.flac", "vorbis", {{"第一行", 1}, {"第二行", 3}, {"", 5}}},
      // LYRICS without times is passed over for UNSYNCEDLYRICS.
      {"lyrics.ogg", "vorbis", {{"ogg line", 2}, {"", 12}}},
      {"ape.mp3", "ape", {{"ape line", 5}, {"简体歌词", 7}, {"", 9}}},
      {"lyrics.m4a", "mp4", {{"mp4 line", 4}, {"", 14}}},
  };
  lyrics.LrcTraditional = 0;
  for (const auto& c : cases) {
    EXPECT_TRUE(Load(lyrics, kLyrics + c.file)) << c.file;
    EXPECT_EQ(lyrics.LrcSource.toStdString(), c.source) << c.file;
    EXPECT_EQ(Timeline(lyrics), c.timeline) << c.file;
  }
  EXPECT_FALSE(lyrics.LrcPlain);
  // A file that is not there has no lyrics.
  EXPECT_FALSE(Load(lyrics, kLyrics + "missing.mp3"));
  EXPECT_FALSE(lyrics.LrcLoaded);
  EXPECT_EQ(lyrics.LrcSource.toStdString(), "none");
}

TEST(TagLyrics, TextWithoutTimesIsShownWhenNothingIsTimed) {
  modLrc::LrcState lyrics;
  QTemporaryDir dir;
  auto songWith = [&](const char* name, const char* tagged, const QByteArray& lrc) {
    const QString song = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(kLyrics + tagged, song));
    if (lrc.isNull()) return song;
    QFile f(modLrc::LrcPathOf(song));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(lrc);
    return song;
  };
  const struct {
    QString song;
    const char* source;
    bool plain;
    QStringList lines;
  } cases[] = {
      // An untimed USLT alone.
      {songWith("a.mp3", "untimed.mp3", {}), "uslt", true, {"la la la", "la la"}},
      // A plain file beside it comes first.
      {songWith("b.mp3", "untimed.mp3", "[ar:Someone]\n\nfirst\n  second  \n\n\n[Chorus]\n\n"),
       "file",
       true,
       {"first", "second", "", "[Chorus]"}},
      // Timed lyrics in the tags win over a plain file.
      {songWith("c.mp3", "sylt.mp3", "just text\n"), "sylt", false, {"我愛你", "second line"}},
      // Only tags and blank lines: no text to show, so the untimed USLT.
      {songWith("d.mp3", "untimed.mp3", "[ti:x]\n\n[00:05]\n"), "uslt", true, {"la la la", "la la"}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(Load(lyrics, c.song)) << qPrintable(c.song);
    EXPECT_EQ(lyrics.LrcSource.toStdString(), c.source) << qPrintable(c.song);
    EXPECT_EQ(lyrics.LrcPlain, c.plain) << qPrintable(c.song);
    QStringList lines;
    for (int i = 0; i < lyrics.LrcCount; ++i) lines << lyrics.LrcLines[size_t(i)].LyricText;
    EXPECT_EQ(lines, c.lines) << qPrintable(c.song);
  }
}

TEST(TagLyrics, ALyricsFileBesideTheSongComesFirst) {
  modLrc::LrcState lyrics;
  QTemporaryDir dir;
  const QString song = dir.filePath("song.mp3");
  ASSERT_TRUE(QFile::copy(kLyrics + "sylt.mp3", song));
  QFile lrc(dir.filePath("song.lrc"));
  ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
  lrc.write("[00:02.00]from the file\n");
  lrc.close();
  ASSERT_TRUE(Load(lyrics, song));
  EXPECT_EQ(lyrics.LrcSource.toStdString(), "file");
  EXPECT_EQ(Timeline(lyrics), (TL{{"from the file", 2}, {"", 12}}));
}

TEST(TagLyrics, SyncedEntriesBecomeLines) {
  using E = std::vector<TagLyrics::SyncedText>;
  EXPECT_EQ(TagLyrics::LinesOfSynced(E{{1000, "a"}, {62500, "b"}}),
            (QStringList{"[00:01.00]a", "[01:02.50]b"}));
  EXPECT_EQ(
      TagLyrics::LinesOfSynced(E{{0, "\r\n"}, {100, "Hel"}, {200, "lo\n"}, {300, "one"}, {400, "\nx"}}),
      (QStringList{"[00:00.00]", "[00:00.10]<00:00.10>Hel<00:00.20>lo", "[00:00.30]one", "[00:00.40]x"}));
  EXPECT_TRUE(TagLyrics::LinesOfSynced(E{}).isEmpty());
}

TEST(EnhancedLrc, WordTimesLeaveTheShownTextAndStayWithTheLine) {
  modLrc::LrcState lyrics;
  const struct {
    const char* line;
    const char* text;
    const char* words;
  } cases[] = {
      {"[00:01.00] <00:01.00> Hello <00:01.50> big <00:02.00> world", "Hello big world",
       "Hello@1[0+5] big@1.5[6+3] world@2[10+5] "},
      {"[00:01.00]<00:01.00>我<00:01.20>愛<00:01.40>你<00:02.00>", "我愛你",
       "我@1[0+1] 愛@1.2[1+1] 你@1.4[2+1] @2[3+0] "},
      // Text before the first word time belongs to the line's own time.
      {"[00:01.00]so <00:01.50>far", "so far", "so@1[0+2] far@1.5[3+3] "},
      // An angle bracket that holds no time is text.
      {"[00:01.00]<3 you <b>", "<3 you <b>", ""},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(lyrics.LoadLrcLines({c.line})) << c.line;
    EXPECT_EQ(lyrics.LrcLines[0].LyricText.toStdString(), c.text) << c.line;
    EXPECT_EQ(Words(lyrics.LrcLines[0]), c.words) << c.line;
  }
}

TEST(LrcTraditional, ShownTextsConvertAndWordsKeepTheirPlaces) {
  modLrc::LrcState lyrics;
  QTemporaryDir dir;
  const QString song = dir.filePath("song.mp3");
  QFile lrc(dir.filePath("song.lrc"));
  ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
  const QByteArray text = "[00:01.00]打开软件\n[00:03.00]<00:03.00>鼠标 <00:04.00>内存\n";
  lrc.write(text);
  lrc.close();

  lyrics.LrcTraditional = 1;
  ASSERT_TRUE(Load(lyrics, song));
  EXPECT_EQ(Timeline(lyrics), (TL{{"開啟軟體", 1}, {"滑鼠 記憶體", 3}, {"", 5}}));  // Taiwan phrases
  EXPECT_EQ(Words(lyrics.LrcLines[1]), "滑鼠@3[0+2] 記憶體@4[3+3] ");
  // The offset survives switching back, which shows the file's own characters again.
  lyrics.LrcOffset = 1.5;
  lyrics.LrcTraditional = 0;
  ASSERT_TRUE(lyrics.ReloadLyrics());
  EXPECT_EQ(Timeline(lyrics), (TL{{"打开软件", 1}, {"鼠标 内存", 3}, {"", 5}}));
  EXPECT_DOUBLE_EQ(lyrics.LrcOffset, 1.5);
  QFile back(dir.filePath("song.lrc"));
  ASSERT_TRUE(back.open(QIODevice::ReadOnly));
  EXPECT_EQ(back.readAll(), text);
}

}  // namespace

// Bilingual lyrics in a tag pair as a file's do, and the Traditional display converts the
// translations as well.
TEST(TagLyrics, BilingualTagLyricsPairAndConvertBoth) {
  modLrc::LrcState lyrics;
  QTemporaryDir dir;
  const QString song = dir.filePath("two.ogg");
  ASSERT_TRUE(QFile::copy(kLyrics + "lyrics.ogg", song));
  QFile::setPermissions(song, QFile::ReadOwner | QFile::WriteOwner);
  {
    TagLib::Ogg::Vorbis::File f(song.toLocal8Bit().constData());
    ASSERT_TRUE(f.isValid());
    f.tag()->removeFields("UNSYNCEDLYRICS");
    f.tag()->addField(
        "LYRICS", TagLib::String("[00:01]简体\n[00:01]汉字翻译\n[00:03]end\n", TagLib::String::UTF8), true);
    ASSERT_TRUE(f.save());
  }
  lyrics.LrcTraditional = 1;
  ASSERT_TRUE(Load(lyrics, song));
  EXPECT_EQ(lyrics.LrcSource.toStdString(), "vorbis");
  ASSERT_EQ(lyrics.LrcCount, 2);
  EXPECT_EQ(lyrics.LrcLines[0].LyricText, QString::fromUtf8("簡體"));
  EXPECT_EQ(lyrics.LrcLines[0].Translations, QStringList{QString::fromUtf8("漢字翻譯")});
}
