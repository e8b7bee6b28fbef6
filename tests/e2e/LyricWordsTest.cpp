// The player end to end with lyrics: the karaoke highlight grows word by word, a double click on a
// lyric line jumps the song there, and the option that shows the lyrics in Traditional characters.

#include <QFile>
#include <QFontMetricsF>

#include "PlayerSupport.h"
#include "info/LyricFont.h"
#include "info/modLrc.h"

using namespace e2e;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

double PlaySeconds(frmMain& w) {
  return ModBass::PositionSeconds(w.audio().Library(), w.audio().CurrentStream);
}

}  // namespace

class LyricWords : public Player {
 protected:
  // Plays a copy of the lyrics song with `lrc` beside it, paused, karaoke on.
  std::unique_ptr<frmMain> PlayWith(const QByteArray& lrc) {
    EXPECT_TRUE(QFile::copy(root + "/lyrics/sung.wav", root + "/lyrics/words.wav"));
    WriteFile(root + "/lyrics/words.lrc", lrc);
    auto w = Start();
    DropFiles(Rows(*w), {root + "/lyrics/words.wav"});
    DoubleClick(Rows(*w), RowPoint(*w, 0));
    WaitForLyrics(*w);
    EXPECT_TRUE(StreamActive(*w));
    Click(w->Button(1));
    EXPECT_TRUE(w->Paused());
    return w;
  }
  static void At(frmMain& w, double seconds) {
    ModBass::SetPositionBytes(w.audio().Library(), w.audio().CurrentStream, std::uint32_t(seconds * 176400));
    w.tmrLyrics_Timer();
  }
};

TEST_F(LyricWords, KaraokeHighlightFillsEachWordOverItsOwnTime) {
  auto w = PlayWith("[00:00.20]<00:00.20>one <00:00.60>two <00:01.00>three\n[00:01.60]end\n");
  settings.Set(&Settings::KaraOK, 1);
  QWidget* panel = w->LyricPanel();
  QWidget* overlay = w->LyricOverlay();
  const QFontMetricsF m(modLrc::LyricFont());
  auto width = [&](const char* t) { return m.horizontalAdvance(QString::fromUtf8(t)); };
  const double left = (panel->width() - width("one two three")) / 2;
  const struct {
    double seconds;
    double expected;  // the words before in full, the current one by its share of its time
  } cases[] = {
      {0.25, left + width("one") * 0.125},
      {0.40, left + width("one") * 0.5},
      {0.61, left + width("one ") + (width("one two") - width("one ")) * 0.025},
      {0.70, left + width("one ") + (width("one two") - width("one ")) * 0.25},
      {1.30, left + width("one two ") + (width("one two three") - width("one two ")) * 0.5},
      {1.59, left + width("one two ") + (width("one two three") - width("one two ")) * (0.59 / 0.6)},
  };
  for (const auto& c : cases) {
    At(*w, c.seconds);
    ASSERT_EQ(w->Lyrics().LrcCurrent, 0) << c.seconds;
    EXPECT_NEAR(overlay->width(), c.expected, 1.0) << c.seconds;
  }
  settings.Set(&Settings::KaraOK, 0);
  Exit(w);
}

TEST_F(LyricWords, DoubleClickOnALineJumpsToItsTime) {
  auto w = PlayWith("[00:00.20]first\n[00:01.20]second\n[00:01.60]third\n");
  QWidget* panel = w->LyricPanel();
  QWidget* overlay = w->LyricOverlay();
  At(*w, 0.5);
  ASSERT_TRUE(overlay->isVisible());
  DoubleClick(panel, QPoint(5, 2 * modLrc::RowHeight + 5));  // the third row
  EXPECT_NEAR(PlaySeconds(*w), 1.6, 0.02);
  EXPECT_TRUE(w->Paused());
  // The highlighted row is a line too; the lyric offset moves the jump with the lines.
  At(*w, 1.3);
  ASSERT_EQ(w->Lyrics().LrcCurrent, 1);
  w->Lyrics().LrcOffset = 0.5;
  DoubleClick(overlay, QPoint(5, 5));
  EXPECT_NEAR(PlaySeconds(*w), 0.7, 0.02);
  // Below the last line nothing happens.
  DoubleClick(panel, QPoint(5, 3 * modLrc::RowHeight + 5));
  EXPECT_NEAR(PlaySeconds(*w), 0.7, 0.02);
  Exit(w);
}

TEST_F(LyricWords, OnACueTrackTheLineTimeCountsFromTheTrack) {
  WriteFile(root + "/cue/image.lrc", "[00:00.10]a\n[00:00.30]b\n[00:00.50]\n");
  auto w = Start();
  DropFiles(Rows(*w), {root + "/cue/image.cue"});
  DoubleClick(Rows(*w), RowPoint(*w, 1));
  WaitForLyrics(*w);
  ASSERT_TRUE(w->PlayingCue());
  Click(w->Button(1));
  ASSERT_TRUE(w->Paused());
  const double trackStart = w->audio().SegmentStart / 176400.0;
  ASSERT_NEAR(trackStart, 0.8, 0.01);
  DoubleClick(w->LyricPanel(), QPoint(5, modLrc::RowHeight + 5));
  EXPECT_NEAR(PlaySeconds(*w), trackStart + 0.3, 0.02);
  Exit(w);
}

TEST_F(LyricWords, TheTraditionalOptionShowsTheLinesInTaiwanCharactersAndIsKept) {
  auto w = PlayWith("[00:00.20]打开软件\n[00:01.20]<00:01.20>鼠标 <00:01.50>内存\n");
  ASSERT_EQ(settings.LrcTraditional, 0);
  auto texts = [&w] {
    QStringList out;
    for (int i = 0; i < w->Lyrics().LrcCount; ++i) out << w->Lyrics().LrcLines[size_t(i)].LyricText;
    return out;
  };
  AnswerMenus(*w, QStringLiteral("歌詞轉為繁體"));
  Click(w->Button(7));
  EXPECT_EQ(settings.LrcTraditional, 1);
  EXPECT_EQ(settings.IniRead("Setting", "LrcTraditional", ""), "1");
  EXPECT_EQ(texts(), (QStringList{"開啟軟體", "滑鼠 記憶體"}));
  ASSERT_EQ(w->Lyrics().LrcLines[1].Words.size(), 2u);
  EXPECT_EQ(w->Lyrics().LrcLines[1].Words[1].Text, "記憶體");
  Click(w->Button(7));
  w->Menu().SetShowHook({});
  EXPECT_EQ(settings.LrcTraditional, 0);
  EXPECT_EQ(texts(), (QStringList{"打开软件", "鼠标 内存"}));
  Exit(w);
}
