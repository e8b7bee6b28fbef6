// The lyrics timeline: parsing, the end marker, the current-line search, and the geometry the
// window paints.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <tuple>

#include "info/LrcState.h"

namespace {

const QString kData = QStringLiteral(SV_TEST_DATA "/info/");

std::vector<std::pair<std::string, float>> Timeline(const modLrc::LrcState& lrc) {
  std::vector<std::pair<std::string, float>> out;
  for (const modLrc::LrcLine& l : lrc.LrcLines) out.emplace_back(l.LyricText.toStdString(), l.StartTime);
  return out;
}

using TL = std::vector<std::pair<std::string, float>>;

TEST(LrcTime, TagTextToSeconds) {
  const struct {
    const char* tag;
    float seconds;
  } cases[] = {
      {"01:23.45", 83.45f}, {"1:02:03", 3723.0f}, {"ti:Song", 0.0f}, {"offset:+500", 500.0f},
      {" 1 : 2 ", 62.0f},   {"1e3:00", 0.0f},     {"-1:00", -60.0f}, {"00:0x10", 0.0f},
      {"1.2.3:00", 0.0f},   {"", 0.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(modLrc::LrcTimeOf(c.tag), c.seconds) << c.tag;
  // The sum is rounded to 32 bits once per field, never the field's own term: these times sit
  // exactly on the float nearest to the decimal value.
  EXPECT_EQ(modLrc::LrcTimeOf("01:08.02"), 68.02f);
  EXPECT_EQ(modLrc::LrcTimeOf("01:08.23"), 68.23f);
  EXPECT_EQ(modLrc::LrcTimeOf("1:01:08.52"), 3668.52f);
  QString many;
  for (int i = 0; i < 40; ++i) many += "1:";
  many += "1";
  EXPECT_EQ(modLrc::LrcTimeOf(many), 0.0f);  // overflows: no time, never infinity
}

TEST(LrcLoad, FileGivesSortedLinesAndItsEndMarker) {
  modLrc::LrcState lrc;
  ASSERT_TRUE(lrc.LoadLrc(kData + "basic.lrc"));
  EXPECT_TRUE(lrc.LrcLoaded);
  EXPECT_EQ(lrc.LrcCount, 3);
  // Metadata, the untagged line and the 0.4 s bare tag add nothing; the final bare tag ends the
  // last line.
  EXPECT_EQ(Timeline(lrc), (TL{{"twice", 1}, {"three", 3}, {"twice", 5}, {"", 8}}));

  EXPECT_FALSE(lrc.LoadLrc(kData + "missing.lrc"));
  EXPECT_FALSE(lrc.LrcLoaded);
  EXPECT_EQ(lrc.LrcCount, 0);
}

TEST(LrcLoad, EndMarkerAndKeptEntries) {
  modLrc::LrcState lrc;
  const struct {
    QStringList lines;
    TL expected;
  } cases[] = {
      // Equal times are one line (the first in the file; the others are its translations).
      {{"[00:02]a", "[00:01]b", "[00:02]c", "[00:03]"}, {{"b", 1}, {"a", 2}, {"", 3}}},
      // The last line lasts as long as the one before it.
      {{"[00:01]a", "[00:04]b"}, {{"a", 1}, {"b", 4}, {"", 7}}},
      // A lone line lasts ten seconds.
      {{"[00:05]only"}, {{"only", 5}, {"", 15}}},
      // 0.4 s rounds to 0: dropped without text, kept with it.
      {{"[00:00.40]x", "  [00:02]y  "}, {{"x", 0.4f}, {"y", 2}, {"", 3.6f}}},
      // An offset tag is no line: it moves every time, positive earlier.
      {{"[offset:+500]", "[00:01]a", "[00:02]b"}, {{"a", 0.5f}, {"b", 1.5f}, {"", 2.5f}}},
      {{"[00:01]\ta\r", "no bracket", "plain] text"}, {{"a", 1}, {"", 11}}},
  };
  for (const auto& c : cases) {
    EXPECT_TRUE(lrc.LoadLrcLines(c.lines)) << qPrintable(c.lines.join('|'));
    EXPECT_EQ(Timeline(lrc), c.expected) << qPrintable(c.lines.join('|'));
  }
  // Only bare tags: nothing to show, so no lyrics at all.
  EXPECT_FALSE(lrc.LoadLrcLines({"[ti:x]", "[00:05]"}));
  EXPECT_FALSE(lrc.LrcLoaded);
}

TEST(LrcFind, CurrentLineThroughPlaybackAndSeeks) {
  modLrc::LrcState lrc;
  ASSERT_TRUE(lrc.LoadLrcLines({"[00:01]a", "[00:03]b", "[00:05]c", "[00:08]"}));
  const struct {
    double pos;
    int current;
  } steps[] = {
      {0.5, -1}, {1.0, -1}, {1.5, 0}, {3.0, 0},  // the boundary still belongs to the line
      {3.1, 1},  {7.9, 2},  {8.0, 2},            // the quick path holds up to the end time itself
      {9.0, 3},  {2.0, 0},                       // backwards: a full search
      {0.2, -1}, {6.0, 2},                       // forwards past several lines
  };
  for (const auto& s : steps) {
    bool restart = false;
    EXPECT_TRUE(lrc.FindLrcLine(s.pos, restart));
    EXPECT_EQ(lrc.LrcCurrent, s.current) << s.pos;
  }
  lrc.ResetLrc();
  bool restart = false;
  EXPECT_FALSE(lrc.FindLrcLine(1.0, restart));
}

TEST(LrcGeometry, PanelAndOverlayForAPosition) {
  modLrc::LrcState lrc;
  ASSERT_TRUE(lrc.LoadLrcLines({"[00:01]a", "[00:03]b", "[00:05]"}));
  const modLrc::LrcLayout layout = lrc.LayoutLrc(300, 200);
  EXPECT_EQ(layout.panelTop, 200);
  EXPECT_EQ(layout.panelWidth, 300);
  EXPECT_EQ(layout.panelHeight, 40);
  ASSERT_EQ(layout.rows.size(), 3u);  // the end marker's row too
  EXPECT_EQ(layout.rows[1].top, 20);
  EXPECT_EQ(layout.rows[1].text.toStdString(), "b");

  auto measure = [](const QString& t) { return t == "a" ? 100.0 : 500.0; };
  lrc.KaraOK = 0;
  EXPECT_FALSE(lrc.ShowLrcAt(0.5, 300, 200, measure).has_value());  // before the first line

  auto f = lrc.ShowLrcAt(2.0, 300, 200, measure);
  ASSERT_TRUE(f.has_value());
  EXPECT_EQ(f->current, 0);
  EXPECT_DOUBLE_EQ(f->panelTop, 90.0);  // middle, half a row up
  EXPECT_EQ(f->overlayTop, 0);
  EXPECT_DOUBLE_EQ(f->overlayWidth, 300.0);

  lrc.KaraOK = 1;
  f = lrc.ShowLrcAt(2.0, 300, 200, measure);
  EXPECT_DOUBLE_EQ(f->overlayWidth, 0.5 * 100 * 1.4 + 100);
  f = lrc.ShowLrcAt(3.0, 300, 200, measure);  // still line 0, at its end
  EXPECT_DOUBLE_EQ(f->overlayWidth, 1.4 * 100 + 100);
  f = lrc.ShowLrcAt(3.01, 300, 200, measure);  // line 1 is wider than the area
  EXPECT_EQ(f->current, 1);
  EXPECT_EQ(f->overlayTop, 20);
  EXPECT_DOUBLE_EQ(f->overlayWidth, 0.0);

  f = lrc.ShowLrcAt(7.0, 300, 200, measure);  // past the end: 2 px a second upwards
  EXPECT_TRUE(f->endMarker);
  EXPECT_DOUBLE_EQ(f->panelTop, 100 - 40 - 20 * 0.2);
}

TEST(LrcGeometry, OnlyRowsWhollyInsideTheAreaAreDrawn) {
  modLrc::LrcState lrc;
  const struct {
    int panelTop, areaHeight, rows;
    int first, last;
  } cases[] = {
      {60, 129, 10, 0, 2},                        // row 3 (120..140) is cut by the bottom
      {-5, 129, 10, 1, 5},                        // row 0 by the top, row 6 (115..135) by the bottom
      {-20, 129, 10, 1, 6},                       // exactly on the edges
      {0, 129, 3, 0, 2},                          // fewer rows than room
      {129, 129, 10, 0, -1},                      // just below the area
      {-200, 129, 10, 10, 9}, {0, 10, 5, 0, -1},  // an area lower than a row
  };
  for (const auto& c : cases)
    EXPECT_EQ(lrc.WholeRows(c.panelTop, c.areaHeight, c.rows), std::make_pair(c.first, c.last))
        << c.panelTop << " " << c.areaHeight;
}

TEST(LrcPlain, LinesWithoutTimesStayPutFromTheTop) {
  modLrc::LrcState lrc;
  ASSERT_TRUE(lrc.LoadPlainLines(
      {"[ar:x]", "", "\tone\r", "  two  ", "", "", "[Chorus]", "3", "4", "5", "6", "7", "8", "9", ""}));
  EXPECT_TRUE(lrc.LrcPlain);
  EXPECT_TRUE(lrc.LrcLoaded);
  EXPECT_EQ(Timeline(lrc), (TL{{"one", 0},
                               {"two", 0},
                               {"", 0},
                               {"[Chorus]", 0},
                               {"3", 0},
                               {"4", 0},
                               {"5", 0},
                               {"6", 0},
                               {"7", 0},
                               {"8", 0},
                               {"9", 0},
                               {"", 0}}));
  EXPECT_EQ(lrc.LrcCount, 11);
  const modLrc::LrcLayout layout = lrc.LayoutLrc(300, 129);
  EXPECT_EQ(layout.panelTop, 0);
  EXPECT_EQ(layout.panelHeight, 220);
  // Never a current line, a highlight or a seek.
  bool restart = false;
  EXPECT_FALSE(lrc.FindLrcLine(5.0, restart));
  EXPECT_FALSE(lrc.ShowLrcAt(5.0, 300, 129, [](const QString&) { return 10.0; }).has_value());
  EXPECT_FALSE(lrc.SeekTimeOfRow(1).has_value());

  // The wheel scrolls by whole rows, from the first line at the top to the last line in view.
  const struct {
    int top, notches, expected;
  } wheel[] = {
      {0, -1, -60}, {-60, -1, -100}, {-100, 1, -40}, {-40, 5, 0}, {0, 1, 0}, {-37, 0, -40},
  };
  for (const auto& w : wheel)
    EXPECT_EQ(lrc.ScrolledPanelTop(w.top, w.notches, 129), w.expected) << w.top << " " << w.notches;
  ASSERT_TRUE(lrc.LoadPlainLines({"a", "b"}));
  EXPECT_EQ(lrc.ScrolledPanelTop(0, -1, 129), 0);  // all in view: nothing to scroll

  // Nothing but tags and blanks is no text.
  EXPECT_FALSE(lrc.LoadPlainLines({"[ti:x]", "  ", "[00:01.00]"}));
  EXPECT_FALSE(lrc.LrcLoaded);
  EXPECT_FALSE(lrc.LrcPlain);
  // Timed lyrics loaded after plain ones are timed again.
  ASSERT_TRUE(lrc.LoadLrcLines({"[00:01]a"}));
  EXPECT_FALSE(lrc.LrcPlain);
}

TEST(LrcMenu, OffsetAccumulatesUntilTheNextLoadAndKaraokeToggles) {
  modLrc::LrcState lrc;
  ASSERT_TRUE(lrc.LoadLrcLines({"[00:01]a"}));
  lrc.RunMenuCommand(modLrc::CmdEarlier);
  lrc.RunMenuCommand(modLrc::CmdEarlier);
  EXPECT_DOUBLE_EQ(lrc.LrcOffset, 1.0);
  lrc.RunMenuCommand(modLrc::CmdLater);
  lrc.RunMenuCommand(0);
  EXPECT_DOUBLE_EQ(lrc.LrcOffset, 0.5);
  lrc.LoadLrcLines({"[00:01]a"});
  EXPECT_DOUBLE_EQ(lrc.LrcOffset, 0.0);
  lrc.RunMenuCommand(modLrc::CmdLater);
  lrc.RunMenuCommand(modLrc::CmdResetShift);
  EXPECT_DOUBLE_EQ(lrc.LrcOffset, 0.0);

  lrc.KaraOK = 0;
  lrc.RunMenuCommand(modLrc::CmdKaraoke);
  EXPECT_TRUE(lrc.KaraokeOn());
  lrc.RunMenuCommand(modLrc::CmdKaraoke);
  EXPECT_FALSE(lrc.KaraokeOn());
}

TEST(LrcBadInput, HugeAndHostileFilesLoadWithoutHarm) {
  modLrc::LrcState lrc;
  QStringList many;
  for (int i = 0; i < 100000; ++i) many << QString("[%1:%2]line %3").arg(i / 60).arg(i % 60).arg(i);
  ASSERT_TRUE(lrc.LoadLrcLines(many));
  EXPECT_EQ(lrc.LrcCount, 100000);  // every line kept, rows far beyond 16 bits
  EXPECT_EQ(lrc.LayoutLrc(300, 200).rows.back().top, 20 * 100000);
  bool restart = false;
  EXPECT_TRUE(lrc.FindLrcLine(99998.5, restart));
  EXPECT_EQ(lrc.LrcCurrent, 99998);

  QString ten;
  for (int i = 1; i <= 10; ++i) ten += QString("[00:%1]").arg(i, 2, 10, QChar('0'));
  ASSERT_TRUE(lrc.LoadLrcLines({ten + "chorus"}));
  EXPECT_EQ(lrc.LrcCount, 10);

  // An offset of days is damage: left out, the lines keep their times.
  ASSERT_TRUE(lrc.LoadLrcLines({"[offset:-999999999]", "[00:01]a", "[00:02]b"}));
  EXPECT_EQ(Timeline(lrc), (TL{{"a", 1}, {"b", 2}, {"", 3}}));
  restart = false;
  EXPECT_TRUE(lrc.FindLrcLine(1.5, restart));
  EXPECT_EQ(lrc.LrcCurrent, 0);
  EXPECT_TRUE(lrc.ShowLrcAt(1.5, 300, 200, nullptr).has_value());
}

// Bilingual files: the lines of one time are one entry, the original first, the others beneath it.
TEST(LrcBilingual, LinesOfOneTimeAreALineAndItsTranslations) {
  modLrc::LrcState lrc;
  using Entry = std::tuple<std::string, float, std::vector<std::string>>;
  auto entries = [&lrc] {
    std::vector<Entry> out;
    for (int i = 0; i < lrc.LrcCount; ++i) {
      const modLrc::LrcLine& l = lrc.LrcLines[size_t(i)];
      std::vector<std::string> t;
      for (const QString& x : l.Translations) t.push_back(x.toStdString());
      out.emplace_back(l.LyricText.toStdString(), l.StartTime, t);
    }
    return out;
  };
  const struct {
    const char* name;
    QStringList lines;
    std::vector<Entry> expected;
  } cases[] = {
      {"same stamp",
       {"[00:01]你好", "[00:01]Hello", "[00:03]再見", "[00:03]Bye"},
       {{"你好", 1, {"Hello"}}, {"再見", 3, {"Bye"}}}},
      {"several stamps on one line",
       {"[00:01][00:05]副歌", "[00:01][00:05]Chorus", "[00:03]主歌"},
       {{"副歌", 1, {"Chorus"}}, {"主歌", 3, {}}, {"副歌", 5, {"Chorus"}}}},
      // The line sung word by word is the original, wherever its translation stands.
      {"translation before its original",
       {"[00:01]Hello", "[00:01]<00:01>你<00:01.5>好", "[00:02]end"},
       {{"你好", 1, {"Hello"}}, {"end", 2, {}}}},
      {"empty translation",
       {"[00:01]你好", "[00:01]", "[00:02]", "[00:02]再見", "[00:04]"},
       {{"你好", 1, {}}, {"再見", 2, {}}}},
      {"two translations", {"[00:01]a", "[00:01]b", "[00:01]c"}, {{"a", 1, {"b", "c"}}}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(lrc.LoadLrcLines(c.lines)) << c.name;
    EXPECT_EQ(entries(), c.expected) << c.name;
  }
  // The highlight follows the originals only: a line and its translation are one current line.
  ASSERT_TRUE(lrc.LoadLrcLines({"[00:01]a", "[00:01]A", "[00:03]b", "[00:03]B", "[00:05]"}));
  bool restart = false;
  ASSERT_TRUE(lrc.FindLrcLine(3.5, restart));
  EXPECT_EQ(lrc.LrcCurrent, 1);
  EXPECT_EQ(lrc.SeekTimeOfRow(1), 3.0);
  EXPECT_EQ(lrc.PlainText().toStdString(), "a\nA\nb\nB");
}

TEST(LrcBilingual, TranslationRowsWidenThePitchWhileShown) {
  modLrc::LrcState lrc;
  ASSERT_TRUE(lrc.LoadLrcLines({"[00:01]a", "[00:01]A", "[00:03]b", "[00:05]"}));
  lrc.ShowTranslation = 1;
  const int pitch = modLrc::RowHeight + modLrc::TranslationHeight;
  EXPECT_EQ(lrc.RowPitch(), pitch);
  modLrc::LrcLayout l = lrc.LayoutLrc(300, 200);
  EXPECT_EQ(l.panelHeight, 2 * pitch);
  EXPECT_EQ(l.rows[1].top, pitch);
  EXPECT_EQ(l.rows[0].translations, QStringList{"A"});
  // Halfway through the second line the panel has glided half a pitch; the highlight covers the
  // original's row only.
  const auto f = lrc.ShowLrcAt(4.0, 300, 200, nullptr);
  ASSERT_TRUE(f);
  EXPECT_DOUBLE_EQ(f->panelTop, 100.0 - pitch - pitch * 0.5);
  EXPECT_EQ(f->overlayTop, pitch);
  EXPECT_EQ(f->overlayHeight, modLrc::RowHeight);
  EXPECT_EQ(lrc.WholeRows(0, 2 * pitch - 1, 2), std::make_pair(0, 0));
  // The tick wakes when the panel next moves a pixel: half a pixel of a pitch-high glide over 2 s.
  EXPECT_NEAR(lrc.SecondsToNextMove(4.0, 300, *f, nullptr), 0.5 / pitch * 2.0, 1e-9);

  lrc.ShowTranslation = 0;
  EXPECT_EQ(lrc.RowPitch(), modLrc::RowHeight);
  l = lrc.LayoutLrc(300, 200);
  EXPECT_TRUE(l.rows[0].translations.isEmpty());
  EXPECT_EQ(l.rows[1].top, modLrc::RowHeight);
}

TEST(LrcOffset, FileOffsetFollowsTheConvention) {
  modLrc::LrcState lrc;
  const struct {
    QStringList lines;
    TL expected;
  } cases[] = {
      {{"[offset:-500]", "[00:01]a", "[00:02]b"}, {{"a", 1.5f}, {"b", 2.5f}, {"", 3.5f}}},
      // Anywhere in the file, any case, word times too.
      {{"[00:01]a", "[00:03]b", "[OFFSET: 1000 ]"}, {{"a", 0}, {"b", 2}, {"", 4}}},
      {{"[offset:x]", "[00:01]a"}, {{"a", 1}, {"", 11}}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(lrc.LoadLrcLines(c.lines)) << qPrintable(c.lines.join('|'));
    EXPECT_EQ(Timeline(lrc), c.expected) << qPrintable(c.lines.join('|'));
  }
  ASSERT_TRUE(lrc.LoadLrcLines({"[offset:250]", "[00:01]<00:01>a <00:01.50>b"}));
  ASSERT_EQ(lrc.LrcLines[0].Words.size(), 2u);
  EXPECT_FLOAT_EQ(lrc.LrcLines[0].Words[1].StartTime, 1.25f);
}

TEST(LrcPath, ExtensionOfTheLastComponentOnly) {
  EXPECT_EQ(modLrc::LrcPathOf("/m/a.b.mp3").toStdString(), "/m/a.b.lrc");
  EXPECT_EQ(modLrc::LrcPathOf("/m/dir.x/song").toStdString(), "/m/dir.x/song.lrc");
}

}  // namespace
