// The player end to end with the song's texts: lyrics without times shown as a text of their own,
// the lyric panel showing whole lines only, and names shown as the tags write them unless the
// option says otherwise.

#include <QFile>
#include <QScreen>
#include <QWheelEvent>

#include "PlayerSupport.h"
#include "info/modLrc.h"
#include "windows/TagReadAhead.h"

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

bool LitRed(const QImage& img) {
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) {
      const QColor c = img.pixelColor(x, y);
      if (c.red() > 150 && c.green() < 80) return true;
    }
  return false;
}

void Wheel(QWidget* w, int notches) {
  const QPointF at(10, 10);
  QWheelEvent e(at, w->mapToGlobal(at), QPoint(), QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep),
                Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

}  // namespace

class SongText : public Player {
 protected:
  // Plays a copy of `song` (from the e2e data) with `lrc` beside it when given.
  std::unique_ptr<frmMain> PlayWith(const QString& song, const QByteArray& lrc) {
    const QString copy = root + "/lyrics/played." + QFileInfo(song).suffix();
    EXPECT_TRUE(QFile::copy(song, copy));
    if (!lrc.isNull()) WriteFile(modLrc::LrcPathOf(copy), lrc);
    auto w = Start();
    DropFiles(Rows(*w), {copy});
    DoubleClick(Rows(*w), RowPoint(*w, 0));
    WaitForLyrics(*w);
    EXPECT_TRUE(StreamActive(*w));
    return w;
  }
  static void At(frmMain& w, double seconds) {
    ModBass::SetPositionBytes(w.audio().Library(), w.audio().CurrentStream, std::uint32_t(seconds * 176400));
    w.tmrLyrics_Timer();
  }
  static QStringList Lines(frmMain& w) {
    QStringList out;
    for (int i = 0; i < w.Lyrics().LrcCount; ++i) out << w.Lyrics().LrcLines[size_t(i)].LyricText;
    return out;
  }
};

TEST_F(SongText, PlainLyricsAreAStaticScrollableTextFromTheTop) {
  QByteArray lrc = "[ar:Someone]\nfirst line\nsecond line\n\nthird\n";
  for (int i = 4; i <= 12; ++i) lrc += "line " + QByteArray::number(i) + "\n";
  auto w = PlayWith(root + "/lyrics/sung.wav", lrc);
  QWidget* panel = w->LyricPanel();
  const int h = w->SongArea()->height();
  ASSERT_TRUE(panel->isVisible());
  EXPECT_EQ(w->Lyrics().LrcSource.toStdString(), "file");
  EXPECT_EQ(Lines(*w).mid(0, 5), (QStringList{"first line", "second line", "", "third", "line 4"}));
  EXPECT_TRUE(w->ImageArea()->isHidden());  // the text has the song area to itself

  // The first line at the top; the song plays on and nothing moves or lights up.
  QTest::qWait(300);
  EXPECT_GT(PlaySeconds(*w), 0.1);
  At(*w, 1.0);
  EXPECT_EQ(panel->y(), 0);
  EXPECT_FALSE(w->LyricOverlay()->isVisible());
  QImage shown = Shown(*w);
  EXPECT_TRUE(Lit(shown, 0, modLrc::RowHeight));
  EXPECT_FALSE(Lit(shown, 2 * modLrc::RowHeight, 3 * modLrc::RowHeight));  // the blank line
  EXPECT_FALSE(Lit(shown, h / modLrc::RowHeight * modLrc::RowHeight, h));  // the row the edge cuts
  EXPECT_FALSE(LitRed(shown));

  // A double click on a line does not seek.
  Click(w->Button(1));
  ASSERT_TRUE(w->Paused());
  const double before = PlaySeconds(*w);
  DoubleClick(panel, QPoint(5, 3 * modLrc::RowHeight + 5));
  EXPECT_NEAR(PlaySeconds(*w), before, 0.02);

  // The wheel scrolls by whole rows down to the last line and back to the first.
  Wheel(panel, -1);
  EXPECT_EQ(panel->y(), -modLrc::WheelRows * modLrc::RowHeight);
  shown = Shown(*w);
  EXPECT_TRUE(Lit(shown, 0, modLrc::RowHeight));  // "line 4"
  Wheel(panel, -5);
  const int inView = h / modLrc::RowHeight;
  ASSERT_EQ(w->Lyrics().LrcCount, 13);
  EXPECT_EQ(panel->y(), -(13 - inView) * modLrc::RowHeight);
  shown = Shown(*w);
  EXPECT_TRUE(Lit(shown, (inView - 1) * modLrc::RowHeight, inView * modLrc::RowHeight));  // "line 12"
  Wheel(panel, 10);
  EXPECT_EQ(panel->y(), 0);
  Exit(w);
}

TEST_F(SongText, UntimedLyricsInTheTagsAreShownToo) {
  auto w = PlayWith(QStringLiteral(SV_TEST_DATA "/info/lyrics/untimed.mp3"), QByteArray());
  ASSERT_TRUE(w->LyricPanel()->isVisible());
  EXPECT_EQ(w->Lyrics().LrcSource.toStdString(), "uslt");
  EXPECT_EQ(Lines(*w), (QStringList{"la la la", "la la"}));
  EXPECT_EQ(w->LyricPanel()->y(), 0);
  const QImage shown = Shown(*w);
  EXPECT_TRUE(Lit(shown, 0, modLrc::RowHeight));
  EXPECT_TRUE(Lit(shown, modLrc::RowHeight, 2 * modLrc::RowHeight));
  EXPECT_FALSE(Lit(shown, 2 * modLrc::RowHeight, shown.height()));
  Exit(w);
}

TEST_F(SongText, TheLyricPanelShowsWholeLinesOnly) {
  QByteArray lrc;  // a line every 0.1 s from 0.05 s, in a song of 2 s
  for (int i = 0; i < 12; ++i)
    lrc += QStringLiteral("[00:%1]line %2\n").arg(0.05 + 0.1 * i, 0, 'f', 2).arg(i + 1).toUtf8();
  auto w = PlayWith(root + "/lyrics/sung.wav", lrc);
  Click(w->Button(1));
  ASSERT_TRUE(w->Paused());
  const int h = w->SongArea()->height();
  // Positions where the gliding panel has rows cut by the top or the bottom edge, or both.
  for (double t : {0.30, 0.485, 0.72, 0.36}) {
    At(*w, t);
    const QImage shown = Shown(*w);
    const int top = w->LyricPanel()->y();
    int wholeRows = 0, cutRows = 0;
    for (int row = 0; row < 12; ++row) {
      const int y0 = top + row * modLrc::RowHeight, y1 = y0 + modLrc::RowHeight;
      if (y1 <= 0 || y0 >= h) continue;
      const bool whole = y0 >= 0 && y1 <= h;
      (whole ? wholeRows : cutRows)++;
      EXPECT_EQ(Lit(shown, y0, y1), whole) << "at " << t << " s, row " << row << " at " << y0;
    }
    EXPECT_GE(wholeRows, 3) << t;
    EXPECT_GE(cutRows, 1) << t;
  }
  Exit(w);
}

TEST_F(SongText, NamesAsTheTagsWriteThemUnlessTheOptionIsOff) {
  ASSERT_TRUE(QFile::copy(QStringLiteral(SV_TEST_DATA "/info/v23.mp3"), root + "/music/tagged.mp3"));
  auto w = Start();
  DropFiles(Rows(*w), {root + "/music/tagged.mp3"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->PlayList()->ReadAhead().Idle(); }, 5000));
  auto title = [&] { return Page(*w)->List().ArrItem(0)->Title.toStdString(); };
  EXPECT_EQ(title(), "hello world");

  // The option sits in 選項, checked with no key in Setting.ini; choosing it turns it off and the
  // list shows the capitals at once.
  bool checked = false;
  w->Menu().SetShowHook([&](QMenu* m) {
    for (QAction* a : m->actions())
      if (a->menu())
        for (QAction* o : a->menu()->actions())
          if (o->text() == QStringLiteral("保留標籤的大小寫") && a->text() == QStringLiteral("選項"))
            checked = o->isChecked();
    return IdOf(m, QStringLiteral("保留標籤的大小寫"));
  });
  Click(w->Button(7));
  EXPECT_TRUE(checked);
  EXPECT_EQ(settings.IniRead("Setting", "KeepTagCase", ""), "0");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return w->PlayList()->ReadAhead().Idle() && title() == "Hello World"; }, 5000));
  Click(w->Button(7));
  EXPECT_FALSE(checked);
  EXPECT_EQ(settings.IniRead("Setting", "KeepTagCase", ""), "1");
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return w->PlayList()->ReadAhead().Idle() && title() == "hello world"; }, 5000));
  w->Menu().SetShowHook({});
  Exit(w);
}
