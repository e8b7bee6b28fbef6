#include <gtest/gtest.h>

#include <QTimer>

#include "ControlsTestUtil.h"
#include "controls/ModTextMove.h"

using namespace ctl;

namespace {
struct CaptionBox : ::testing::Test {
  QWidget top;
  PictureBox* box = new PictureBox(&top);
  QTimer timer;
  ModTextMove cap;

  void SetUp() override {
    top.resize(400, 40);
    box->setGeometry(0, 0, 300, 22);
    top.show();
    cap.Init(box, &timer);
    cap.ResetCaptions();
    cap.ClearCaptions();
  }
  void TearDown() override { cap.ClearCaptions(); }
  bool Blank() {
    const QImage& img = box->Image();
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        if ((img.pixel(x, y) & 0xFFFFFF) != Rgb(34, 34, 34)) return false;
    return true;
  }
  // A caption of about `pixels` width in the box's font.
  QString WideText(int pixels) {
    QString s = QStringLiteral("播放 > ");
    while (box->TextWidth(s) < pixels) s += QStringLiteral("歌");
    return s;
  }
};
}  // namespace

TEST_F(CaptionBox, FittingCaptionRestsFiftyOneTicksThenRollsFourPixelsATick) {
  cap.AddCaption(QStringLiteral("播放 > 短歌"), -1);
  EXPECT_TRUE(timer.isActive());
  EXPECT_FALSE(Blank());
  const int centre = (22 - cap.CaptionTextH) / 2;
  int ticks = 0;
  while (!cap.CaptionRolling && ticks < 100) {
    cap.CaptionTick();
    ++ticks;
    EXPECT_EQ(cap.CaptionRect.top(), centre);
  }
  EXPECT_EQ(ticks, 51);
  std::vector<int> ys;
  for (int i = 0; i < 3; ++i) {
    cap.CaptionTick();
    ys.push_back(cap.CaptionRect.top());
  }
  EXPECT_EQ(ys, (std::vector<int>{centre - 4, centre - 8, centre - 12}));
  // The same single caption rolls back in and rests again.
  while (cap.CaptionRolling) cap.CaptionTick();
  EXPECT_EQ(cap.CaptionIndex, 1);
  EXPECT_EQ(cap.CaptionRect.top(), centre);
  EXPECT_FALSE(Blank());
}

TEST_F(CaptionBox, WideCaptionSlidesTwoPixelsATickAndRestsAtBothEnds) {
  const QString text = WideText(340);
  cap.AddCaption(text, -1);
  const int w = 300, textW = box->TextWidth(text);
  ASSERT_GT(textW, w);
  std::vector<int> xs;
  while (!cap.CaptionRolling && xs.size() < 400) {
    cap.CaptionTick();
    xs.push_back(cap.CaptionRect.left());
  }
  // Rest 30 ticks, slide left 2 a tick to w - textW, rest, slide back, rest, roll.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(xs[i], 0) << i;
  EXPECT_EQ(xs[30], -2);
  EXPECT_EQ(xs[31], -4);
  const int slide = (textW - w + 1) / 2;  // ticks to reach the end
  const auto endIt = std::find(xs.begin(), xs.end(), w - textW);
  ASSERT_NE(endIt, xs.end());
  const int reached = static_cast<int>(endIt - xs.begin());
  EXPECT_EQ(reached, 30 + slide - 1);
  // Resting at the far end until the counter reaches 1.3 x pause (65): 31..65 counted.
  int atEnd = 0;
  for (int i = reached; i < static_cast<int>(xs.size()) && xs[i] == w - textW; ++i) ++atEnd;
  EXPECT_EQ(atEnd, 65 - 31 + 1);
  EXPECT_EQ(xs[reached + atEnd], w - textW + 2);
  EXPECT_EQ(xs.back(), 0);
  EXPECT_TRUE(cap.CaptionRolling);
  EXPECT_FALSE(cap.CaptionAtEnd);
  EXPECT_FALSE(cap.CaptionBack);
}

TEST_F(CaptionBox, TwoCaptionsAlternate) {
  cap.AddCaption(QStringLiteral("播放 > 甲"), -1);
  cap.AddCaption(QStringLiteral("下一首 > 乙"), -1);
  std::vector<int> shown;
  for (int i = 0; i < 200; ++i) {
    cap.CaptionTick();
    if (shown.empty() || shown.back() != cap.CaptionIndex) shown.push_back(cap.CaptionIndex);
  }
  EXPECT_EQ((std::vector<int>(shown.begin(), shown.begin() + 3)), (std::vector<int>{1, 2, 1}));
}

TEST_F(CaptionBox, AddInsertRemoveAndPositionsBeyondTheEnd) {
  cap.AddCaption("a", -1);
  cap.AddCaption("b", -1);
  cap.AddCaption("c", 5);  // beyond the end: nothing added, but the timer runs
  EXPECT_EQ(cap.Captions, (QStringList{"a", "b"}));
  cap.AddCaption("c", 2);  // == Count: also beyond
  EXPECT_EQ(cap.Captions, (QStringList{"a", "b"}));
  cap.AddCaption("z", 0);
  cap.AddCaption("y", -7);
  EXPECT_EQ(cap.Captions, (QStringList{"z", "a", "b", "y"}));
  cap.RemoveCaption(1);
  cap.RemoveCaption(9);
  EXPECT_EQ(cap.Captions, (QStringList{"z", "b", "y"}));
}

TEST_F(CaptionBox, ClearLeavesTheBoxEmptyAndStopsTheTimer) {
  cap.AddCaption(QStringLiteral("播放 > 歌"), -1);
  ASSERT_FALSE(Blank());
  cap.ClearCaptions();
  EXPECT_FALSE(timer.isActive());
  EXPECT_TRUE(cap.Captions.isEmpty());
  EXPECT_TRUE(Blank());
  cap.CaptionTick();
  EXPECT_TRUE(Blank());
}

TEST_F(CaptionBox, NewSongRestartsOffsetRollAndSlideFlags) {
  cap.AddCaption(WideText(340), -1);
  while (!cap.CaptionAtEnd) cap.CaptionTick();
  ASSERT_LT(cap.CaptionRect.left(), 0);
  cap.ResetCaptions();
  cap.ClearCaptions();
  cap.AddCaption(QStringLiteral("播放 > 新歌"), -1);
  EXPECT_EQ(cap.CaptionRect.left(), 0);
  EXPECT_FALSE(cap.CaptionAtEnd);
  EXPECT_FALSE(cap.CaptionBack);
  EXPECT_FALSE(cap.CaptionRolling);
  int ticks = 0;
  while (!cap.CaptionRolling && ticks < 100) {
    cap.CaptionTick();
    ++ticks;
  }
  EXPECT_EQ(ticks, 51);
}

TEST_F(CaptionBox, TheTimerWakesOnlyForTicksThatDrawAndTheBoxShowsWhatSingleTicksShow) {
  // Each case: the captions, then 400 ticks once one by one and once as the timer runs them.
  // At every firing the state and the picture equal the single ticks' at that tick, and between
  // two firings the single ticks changed nothing on the screen.
  struct Case {
    QStringList captions;
    int maxFirings;
  } cases[] = {
      {{QStringLiteral("播放 > 短歌")}, 40},                                     // rest, roll, rest
      {{QStringLiteral("播放 > 短歌"), QStringLiteral("下一首 > 另一首")}, 40},  // alternating
      {{WideText(420)}, 260},  // rests, and slides that move every tick
  };
  struct Frame {
    int index, ticks;
    bool rolling, atEnd, back;
    QRect rect;
    QImage image;
    bool operator==(const Frame& o) const {
      return index == o.index && ticks == o.ticks && rolling == o.rolling && atEnd == o.atEnd &&
             back == o.back && rect == o.rect && image == o.image;
    }
  };
  auto frame = [&] {
    return Frame{cap.CaptionIndex, cap.CaptionTicks, cap.CaptionRolling, cap.CaptionAtEnd,
                 cap.CaptionBack,  cap.CaptionRect,  box->Image().copy()};
  };
  auto start = [&](const QStringList& captions) {
    cap.ResetCaptions();
    cap.ClearCaptions();
    cap.CaptionRect = QRect();
    for (const QString& c : captions) cap.AddCaption(c, -1);
  };
  constexpr int kTicks = 400;
  for (const Case& c : cases) {
    start(c.captions);
    std::vector<Frame> single{frame()};
    for (int i = 0; i < kTicks; ++i) {
      cap.CaptionTick();
      single.push_back(frame());
    }
    start(c.captions);
    int done = 0, firings = 0;
    while (done < kTicks) {
      const int n = cap.PendingTicks();
      ASSERT_GE(n, 1);
      EXPECT_EQ(timer.interval(), 100 * n);
      for (int i = 1; i < n && done + i <= kTicks; ++i)
        ASSERT_EQ(single[done + i].image, single[done].image)
            << c.captions[0].toStdString() << " tick " << done + i;
      cap.TimerTick();
      ++firings;
      done += n;
      if (done <= kTicks) {
        ASSERT_TRUE(frame() == single[done]) << c.captions[0].toStdString() << " tick " << done;
      }
    }
    EXPECT_LE(firings, c.maxFirings) << c.captions[0].toStdString();
  }
}
