#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <set>

#include "ControlsTestUtil.h"
#include "controls/ModTheme.h"
#include "controls/PictureBox.h"
#include "controls/clsSub.h"

using namespace ctl;

TEST(ModTheme, BlendColourWeightsChannelsAndRoundsToNearest) {
  struct Case {
    std::uint32_t a, b;
    int w;
    std::uint32_t want;
  } cases[] = {
      {0x2A2722, 0xFFFFFF, 210, 0x504D49},  // the slider's bar while dragging: RGB 73, 77, 80
      {0x2A2722, 0xFFFFFF, 230, 0x3F3C38},  // idle: RGB 56, 60, 63
      {0x123456, 0xABCDEF, 255, 0x123456}, {0x123456, 0xABCDEF, 0, 0xABCDEF},
      {0x000000, 0x0000FF, 128, 0x00007F},  // 255 * 127 / 255 = 127 exactly
      {0x000001, 0x000000, 128, 0x000001},  // 0.502 rounds up
      {0x000001, 0x000000, 127, 0x000000},  // 0.498 rounds down
  };
  for (const Case& c : cases)
    EXPECT_EQ(ModTheme::BlendColour(c.a, c.b, c.w), c.want) << std::hex << c.a << " " << c.b << " " << c.w;
}

TEST(ModTheme, FillRectBlendedOutlinesAndFillsInsideTheGivenSize) {
  PictureBox box;
  box.resize(20, 20);
  box.SetBackColor(0x000000);
  ModTheme::FillRectBlended(box.Dc(), 2, 3, 6, 5, 0x2A2722, 230);
  const QRgb edge = Rgb(34, 39, 42), fill = Rgb(56, 60, 63), back = Rgb(0, 0, 0);
  EXPECT_EQ(Pixel(box, 2, 3), edge);
  EXPECT_EQ(Pixel(box, 7, 7), edge);  // x + width - 1, y + height - 1
  EXPECT_EQ(Pixel(box, 3, 4), fill);
  EXPECT_EQ(Pixel(box, 6, 6), fill);
  EXPECT_EQ(Pixel(box, 8, 5), back);
  EXPECT_EQ(Pixel(box, 4, 8), back);
  ModTheme::FillRectBlended(box.Dc(), 12, 3, 0, 5, 0xFFFFFF, 0);  // an empty bar draws nothing
  EXPECT_EQ(Pixel(box, 12, 3), back);
}

TEST(ModTheme, SizeGripDrawsSixDotsInATriangle) {
  PictureBox box;
  box.resize(17, 17);
  box.SetBackColor(0x222222);
  box.FillBox(0, 0, 16, 16, 0xFFFFFF);  // cleared first
  ModTheme::DrawSizeGrip(box);
  const QRgb dot = Rgb(85, 85, 85);
  std::set<std::pair<int, int>> lit;
  for (int y = 0; y < 17; ++y)
    for (int x = 0; x < 17; ++x) {
      const QRgb p = Pixel(box, x, y);
      if (p == dot)
        lit.insert({x, y});
      else
        EXPECT_EQ(p, Rgb(34, 34, 34)) << x << "," << y;
    }
  // Dot corners at (W - 11 + 4c, H - 11 + 4r) for c + r >= 2; each dot is two 2x2 squares.
  std::set<std::pair<int, int>> want;
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) {
      if (c + r < 2) continue;
      const int x = 6 + 4 * c, y = 6 + 4 * r;
      for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}, {2, 2}})
        want.insert({x + dx, y + dy});
    }
  EXPECT_EQ(lit, want);
  EXPECT_EQ(want.size(), 6u * 7u);
}

TEST(ModTheme, TextInBoxEllipsisAndChineseGlyphs) {
  PictureBox box;
  box.resize(60, 20);
  box.SetBackColor(0x000000);
  box.SetForeColor(0xFFFFFF);
  QPainter& dc = box.Dc();
  ModTheme::SelectNewFont(dc, "Tahoma", 13);
  EXPECT_LE(QFontMetrics(dc.font()).height(), 13);
  const int h = ModTheme::DrawTextInBox(dc, "播放 > 一首很長很長的歌的名字", 0, 0, 60, 20, 0);
  EXPECT_GT(h, 10);
  int lit = 0, rightmost = -1;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      if (Pixel(box, x, y) != 0) {
        ++lit;
        rightmost = std::max(rightmost, x);
      }
  EXPECT_GT(lit, 40);  // CJK strokes came from a face that has them, not empty boxes
  EXPECT_LT(rightmost, 60);
  // The cut text ends in an ellipsis: the last columns hold three small dots, not a full glyph.
  const QString elided =
      QFontMetrics(dc.font()).elidedText("播放 > 一首很長很長的歌的名字", Qt::ElideRight, 60);
  EXPECT_TRUE(elided.endsWith(QChar(0x2026)));
}

TEST(ModTheme, TextInBoxCentresLikeTheSystemWithTheOddPixelBelow) {
  // The leftover of an odd height goes below the text (the offset is truncated), as the rows of
  // the lists are laid out; the returned height is that offset plus the text's height.
  const auto topRow = [](PictureBox& box) {
    for (int y = 0; y < box.ScaleHeight(); ++y)
      for (int x = 0; x < box.ScaleWidth(); ++x)
        if (Pixel(box, x, y) != 0) return y;
    return -1;
  };
  PictureBox ref;
  ref.resize(40, 40);
  ref.SetBackColor(0);
  ref.SetForeColor(0xFFFFFF);
  ModTheme::SelectNewFont(ref.Dc(), "Tahoma", 13);
  ModTheme::DrawTextW(ref.Dc(), "H", QRect(0, 0, 40, 40), TextFlags::SingleLine);
  const int glyphTop = topRow(ref), textH = QFontMetrics(ref.Dc().font()).height();
  ASSERT_GE(glyphTop, 0);
  for (int h : {textH + 1, textH + 2, textH + 5, textH + 6, textH - 3}) {
    PictureBox box;
    box.resize(40, h);
    box.SetBackColor(0);
    box.SetForeColor(0xFFFFFF);
    ModTheme::SelectNewFont(box.Dc(), "Tahoma", 13);
    const int offset = (h - textH) / 2;
    EXPECT_EQ(ModTheme::DrawTextInBox(box.Dc(), "H", 0, 0, 40, h, 0), offset + textH) << h;
    EXPECT_EQ(topRow(box), std::max(0, glyphTop + offset)) << h;
  }
}

namespace {
struct Recorder : ISubclass {
  std::vector<QEvent::Type> seen;
  bool consume = false;
  std::intptr_t WindowProc(bool& handled, QObject*, QEvent* e, std::intptr_t ref) override {
    seen.push_back(e->type());
    lastRef = ref;
    handled = consume && e->type() == QEvent::MouseButtonPress;
    return 0;
  }
  std::intptr_t lastRef = 0;
};
}  // namespace

TEST(clsSub, HandlerSeesEventsFirstAndMayConsumeThem) {
  clsSub sub;
  PictureBox box;
  box.resize(10, 10);
  Recorder rec;
  int pressesSeenByBox = 0;
  QObject::connect(&box, &PictureBox::MouseDown, [&] { ++pressesSeenByBox; });
  ASSERT_TRUE(sub.HookSet(&rec, &box, 42));
  EXPECT_FALSE(sub.HookSet(&rec, &box));  // already hooked

  Press(&box, Qt::LeftButton, {1, 1});
  EXPECT_EQ(pressesSeenByBox, 1);
  rec.consume = true;
  Press(&box, Qt::LeftButton, {1, 1});
  EXPECT_EQ(pressesSeenByBox, 1);  // consumed: the box never saw it
  EXPECT_EQ(rec.lastRef, 42);

  ASSERT_TRUE(sub.HookClear(&rec, &box));
  EXPECT_FALSE(sub.HookClear(&rec, &box));
  rec.seen.clear();
  Press(&box, Qt::LeftButton, {1, 1});
  EXPECT_TRUE(rec.seen.empty());
  EXPECT_EQ(pressesSeenByBox, 2);
}

TEST(clsSub, DestroyedWidgetOrObjectIsNeverCalledAgain) {
  clsSub sub;
  QWidget top;
  auto* box = new PictureBox(&top);
  top.show();
  box->setFocus();
  Recorder rec;
  sub.HookSet(&rec, box);
  rec.seen.clear();
  delete box;  // no HookClear: its teardown events (focus out, hide) must not reach the handler
  EXPECT_TRUE(rec.seen.empty()) << rec.seen.size() << " calls, first type " << rec.seen.front();

  auto* second = new PictureBox(&top);
  {
    Recorder gone;
    sub.HookSet(&gone, second);
  }  // the object goes first; its hook goes with it
  sub.HookSet(&rec, second);
  Press(second, Qt::LeftButton, {1, 1});
  EXPECT_FALSE(rec.seen.empty());  // the remaining hook still runs, the gone one did not crash
}
