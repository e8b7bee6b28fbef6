// The desktop lyrics window on its own: its place per screen layout, dragging, resizing, the lock,
// the outlined sweep and what a tick repaints.

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QTest>
#include <QWindow>

#include "controls/DesktopLyrics.h"
#include "controls/DesktopLyricsPlace.h"
#include "controls/DesktopLyricsUnlock.h"

namespace {

bool Near(QRgb a, const QColor& b, int tolerance = 40) {
  return std::abs(qRed(a) - b.red()) <= tolerance && std::abs(qGreen(a) - b.green()) <= tolerance &&
         std::abs(qBlue(a) - b.blue()) <= tolerance && qAlpha(a) > 200;
}

// The columns of `band` holding a pixel of colour `c`.
std::pair<int, int> ColumnsOf(const QImage& img, const QRect& band, const QColor& c, int tolerance = 40) {
  int first = -1, last = -1;
  for (int x = band.left(); x <= band.right(); ++x)
    for (int y = band.top(); y <= band.bottom(); ++y)
      if (Near(img.pixel(x, y), c, tolerance)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

}  // namespace

TEST(DesktopLyricsPlace, StoredTextAndScreenLayouts) {
  DesktopLyricsPlace p;
  p.rect = QRect(-300, 40, 700, 120);
  p.locked = true;
  p.fontSize = 36;
  p.preset = DesktopLyrics::GoldPreset;
  p.lines = 1;
  const DesktopLyricsPlace back = DesktopLyricsPlace::Parse(p.Format());
  EXPECT_EQ(back.Format(), p.Format());

  const struct {
    const char* text;
    QRect rect;
    int fontSize, lines;
  } bad[] = {
      {"", QRect(), DesktopLyricsPlace::kDefaultFontSize, 2},
      {"1,2,3", QRect(), DesktopLyricsPlace::kDefaultFontSize, 2},
      {"0,0,10,10,0,28,0,2", QRect(), 28, 2},  // smaller than the window can be
      {"0,0,400,80,0,999,7,5", QRect(0, 0, 400, 80), DesktopLyricsPlace::kMaxFontSize, 2},
      {"0,0,400,80,x,28,0,1", QRect(), DesktopLyricsPlace::kDefaultFontSize, 2},
  };
  for (const auto& c : bad) {
    const DesktopLyricsPlace r = DesktopLyricsPlace::Parse(c.text);
    EXPECT_EQ(r.rect, c.rect) << c.text;
    EXPECT_EQ(r.fontSize, c.fontSize) << c.text;
    EXPECT_EQ(r.lines, c.lines) << c.text;
    EXPECT_LE(r.preset, 2) << c.text;
  }

  const QRect a(0, 0, 1920, 1080), b(1920, 0, 1280, 1024);
  EXPECT_EQ(DesktopLyricsPlace::LayoutKey({a, b}), DesktopLyricsPlace::LayoutKey({b, a}));
  EXPECT_NE(DesktopLyricsPlace::LayoutKey({a, b}), DesktopLyricsPlace::LayoutKey({a}));
}

TEST(DesktopLyricsPlace, KeptOnAScreenThatIsThere) {
  const QRect left(0, 0, 1920, 1080), right(1920, 0, 1280, 1024);
  const struct {
    const char* name;
    QRect rect;
    QList<QRect> screens;
    QRect expected;
  } cases[] = {
      {"on the second screen", QRect(2000, 800, 600, 100), {left, right}, QRect(2000, 800, 600, 100)},
      {"the second screen gone", QRect(2000, 800, 600, 100), {left}, QRect(660, 872, 600, 100)},
      {"enough of it still on", QRect(1880, 100, 600, 100), {left}, QRect(1880, 100, 600, 100)},
      {"a sliver left", QRect(1900, 100, 600, 100), {left}, QRect(660, 872, 600, 100)},
      {"above every screen", QRect(100, -500, 600, 100), {left, right}, QRect(660, 872, 600, 100)},
      {"wider than the screen left", QRect(5000, 0, 2500, 100), {left}, QRect(0, 872, 1920, 100)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DesktopLyricsPlace::KeptOnScreen(c.rect, c.screens), c.expected) << c.name;
}

class DesktopLyricsWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    DesktopLyricsPlace p;
    p.rect = QRect(100, 100, 600, 130);
    w.ApplyPlace(p);
    w.placeChanged = [this] { ++changes; };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  }
  // `from` and `to` are in the window's coordinates at the press; the pointer stays where it went
  // while the window moves under it.
  void Drag(QPoint from, QPoint to) {
    const QPoint start = w.pos();
    QTest::mousePress(w.windowHandle(), Qt::LeftButton, {}, from);
    QTest::mouseMove(w.windowHandle(), to);
    QTest::mouseRelease(w.windowHandle(), Qt::LeftButton, {}, to - (w.pos() - start));
  }
  DesktopLyrics w;
  int changes = 0;
};

TEST_F(DesktopLyricsWindow, DragsResizesAndKeepsItsPlaceOnlyUnlocked) {
  Drag(QPoint(300, 60), QPoint(340, 20));
  EXPECT_EQ(w.geometry(), QRect(140, 60, 600, 130));
  EXPECT_EQ(changes, 1);
  // The right edge widens; the bottom-left corner never makes it smaller than its minimum.
  Drag(QPoint(597, 60), QPoint(697, 60));
  EXPECT_EQ(w.geometry(), QRect(140, 60, 700, 130));
  Drag(QPoint(2, 127), QPoint(900, -500));
  EXPECT_EQ(w.size(), QSize(DesktopLyricsPlace::kMinWidth, DesktopLyricsPlace::kMinHeight));
  EXPECT_EQ(w.geometry().right(), 839);
  EXPECT_EQ(changes, 3);

  w.SetLocked(true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(w.isVisible());
  const QRect before = w.geometry();
  Drag(QPoint(50, 20), QPoint(150, 120));
  EXPECT_EQ(w.geometry(), before);
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(w.Place().locked);
  w.SetLocked(false);
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_EQ(w.geometry(), before);
}

// Locked, the window is offered a control of its own that takes the click the window lets
// through; the control goes once it has not been used for a few seconds.
TEST_F(DesktopLyricsWindow, LockedItIsUnlockedByAControlThatTakesClicksAndGoesUnused) {
  w.OfferUnlock();
  EXPECT_EQ(w.UnlockControl(), nullptr) << "nothing to unlock";
  w.SetLocked(true);
  w.OfferUnlock();
  QWidget* control = w.UnlockControl();
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(control));
  EXPECT_TRUE(control->isWindow());
  EXPECT_FALSE(control->windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(w.geometry().contains(control->geometry()));
  EXPECT_LT(w.geometry().right() - control->geometry().right(), control->width()) << "at the right corner";
  QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
  EXPECT_FALSE(w.Locked());
  EXPECT_FALSE(w.windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_EQ(changes, 1) << "the unlocked place is kept";
  EXPECT_EQ(w.UnlockControl(), nullptr);

  // Under the pointer it stays; left alone it goes.
  w.SetLocked(true);
  w.OfferUnlock();
  control = w.UnlockControl();
  ASSERT_NE(control, nullptr);
  QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), control->mapToGlobal(QPointF(2, 2)));
  QApplication::sendEvent(control, &enter);
  QTest::qWait(DesktopLyricsUnlock::kShownMs + 300);
  EXPECT_TRUE(control->isVisible());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(control, &leave);
  QTest::qWait(DesktopLyricsUnlock::kShownMs / 2);
  EXPECT_TRUE(control->isVisible());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !control->isVisible(); }, DesktopLyricsUnlock::kShownMs));
  EXPECT_TRUE(w.Locked());
  // Hidden with the window it belongs to.
  w.OfferUnlock();
  ASSERT_NE(w.UnlockControl(), nullptr);
  w.hide();
  EXPECT_EQ(w.UnlockControl(), nullptr);
}

TEST_F(DesktopLyricsWindow, SweepIsOutlinedAndATickRepaintsOnlyItsStrip) {
  const DesktopLyrics::Colours c = DesktopLyrics::ColoursOf(DesktopLyrics::ThemePreset);
  w.ShowLine(QStringLiteral("HHHHHHHHHH"), 0.5, QStringLiteral("next line"), false);
  QApplication::processEvents();
  QImage img = w.grab().toImage();
  const QRect band = w.LineRect(0);
  const auto swept = ColumnsOf(img, band, c.sweep);
  const auto plain = ColumnsOf(img, band, c.text);
  ASSERT_GE(swept.first, 0);
  ASSERT_GE(plain.first, 0);
  // Swept up to the sweep's end (the gap between two letters aside), the text's own colour after it.
  EXPECT_LE(swept.second, w.SweepRight() + 1);
  EXPECT_GE(swept.second, w.SweepRight() - 8);
  EXPECT_GE(plain.first, w.SweepRight() - 2);
  // The outline: dark pixels around the letters, so that the text reads on a light background.
  EXPECT_GE(ColumnsOf(img, band, c.outline).first, 0);
  EXPECT_EQ(w.LineText(1), "next line");
  EXPECT_GE(ColumnsOf(img, w.LineRect(1), c.text).first, 0);

  // The same sweep pixel: nothing to paint. A little further: one paint of a strip.
  const int paints = w.Paints();
  w.ShowLine(QStringLiteral("HHHHHHHHHH"), 0.5, QStringLiteral("next line"), false);
  QApplication::processEvents();
  EXPECT_EQ(w.Paints(), paints);
  QElapsedTimer sinceStep;
  sinceStep.start();
  w.ShowLine(QStringLiteral("HHHHHHHHHH"), 0.55, QStringLiteral("next line"), false);
  QApplication::processEvents();
  EXPECT_EQ(w.Paints(), paints + 1);
  // The next step, right after: held back until its time, then shown without another call.
  const int held = w.SweepRight();
  w.ShowLine(QStringLiteral("HHHHHHHHHH"), 0.6, QStringLiteral("next line"), false);
  if (sinceStep.elapsed() < DesktopLyrics::kSweepIntervalMs) {
    EXPECT_EQ(w.SweepRight(), held);
  }
  QTRY_COMPARE_WITH_TIMEOUT(w.Paints(), paints + 2, 1000);
  EXPECT_GT(w.SweepRight(), held);

  // One line only: the second is not shown; a translation is smaller and dimmer.
  w.SetLines(1);
  w.ShowLine(QStringLiteral("a"), 0, QStringLiteral("b"), false);
  EXPECT_TRUE(w.LineText(1).isEmpty());
  w.SetLines(2);
  w.ShowLine(QStringLiteral("原文"), 0, QStringLiteral("translation"), true);
  QApplication::processEvents();
  img = w.grab().toImage();
  EXPECT_LT(w.LineRect(1).height(), w.LineRect(0).height());
  EXPECT_GE(ColumnsOf(img, w.LineRect(1), c.dim, 25).first, 0);
  EXPECT_LT(ColumnsOf(img, w.LineRect(1), c.text, 25).first, 0);

  // No lyrics: the song's text, dimmed, nothing swept.
  w.ShowSongText(QStringLiteral("Title"), QStringLiteral("Artist"));
  QApplication::processEvents();
  img = w.grab().toImage();
  EXPECT_TRUE(w.Dimmed());
  EXPECT_LT(ColumnsOf(img, w.LineRect(0), c.sweep).first, 0);
  EXPECT_GE(ColumnsOf(img, w.LineRect(0), c.dim, 25).first, 0);
}
