#include <gtest/gtest.h>

#include "app/MainLayout.h"

using namespace MainLayout;

namespace {
Areas Settled(double w, double h) {
  Areas a = DesignAreas();
  Layout(a, w, h);
  Layout(a, w, h);
  return a;
}
}  // namespace

TEST(MainLayout, ClientWidth600) {
  const Areas a = Settled(600, 500);
  EXPECT_DOUBLE_EQ(a.picMain.width(), 499);
  EXPECT_DOUBLE_EQ(a.picSliderH.left(), 10);
  EXPECT_DOUBLE_EQ(a.picSliderH.width(), 474);
  EXPECT_DOUBLE_EQ(a.picSliderVolH.left(), 489);
  EXPECT_DOUBLE_EQ(a.Shape1.width(), 242.25);
  EXPECT_DOUBLE_EQ(a.picSearch.width(), 238.25);
  EXPECT_DOUBLE_EQ(a.picTabs.top(), 185);
  EXPECT_DOUBLE_EQ(a.Shape3.top(), 212);
  EXPECT_DOUBLE_EQ(a.Shape3.height(), 500 - 244);
  EXPECT_DOUBLE_EQ(a.picPlayList.height(), 500 - 248);
  EXPECT_EQ(a.picSong, QRectF(12, 30, 576, 129));
}

TEST(MainLayout, ButtonsFromTheRight) {
  const Areas a = Settled(600, 500);
  const double lefts[12] = {600 - 55 - 46 * 2 - 62 - 46 * 3, 0, 0, 0, 0, 0, 0, 545, 536, 557, 578, 515};
  EXPECT_DOUBLE_EQ(a.cmdPlay[7].left(), lefts[7]);
  EXPECT_DOUBLE_EQ(a.cmdPlay[6].left(), 499);
  EXPECT_DOUBLE_EQ(a.cmdPlay[5].left(), 437);
  EXPECT_DOUBLE_EQ(a.cmdPlay[1].left(), 437 - 4 * 46);
  EXPECT_EQ(a.cmdPlay[0].topLeft(), a.cmdPlay[1].topLeft());
  EXPECT_DOUBLE_EQ(a.cmdPlay[0].left(), lefts[0]);
  for (int i : {8, 9, 10, 11}) {
    EXPECT_DOUBLE_EQ(a.cmdPlay[i].left(), lefts[i]) << i;
    EXPECT_DOUBLE_EQ(a.cmdPlay[i].top(), 4);
    EXPECT_EQ(a.cmdPlay[i].size(), QSizeF(20, 15));
  }
  EXPECT_DOUBLE_EQ(a.cmdPlay[7].top(), 500 - 27);
  EXPECT_EQ(a.picBarSize.bottomRight(), QPointF(600, 500));
}

TEST(MainLayout, SecondPassIsStable) {
  Areas a = DesignAreas();
  a.picSliderH.moveTop(300);  // a stale seek bar from a different height
  a.Shape3.moveTop(400);
  Layout(a, 700, 600);
  const Areas once = a;
  Layout(a, 700, 600);
  Layout(a, 700, 600);
  EXPECT_EQ(a.picTabs, QRectF(10, 185, 680, 25));
  EXPECT_EQ(a.Shape3, QRectF(10, 212, 680, 600 - 244));
  EXPECT_NE(once.Shape3, a.Shape3);  // the first pass used the stale values
}

TEST(MainLayout, MinimumSize) {
  EXPECT_EQ(EnforceMinimum(QSizeF(3500, 3500)), QSizeF(8500, 7000));
  EXPECT_EQ(EnforceMinimum(QSizeF(9000, 6999)), QSizeF(9000, 7000));
  EXPECT_EQ(EnforceMinimum(QSizeF(8500, 12000)), QSizeF(8500, 12000));
}

TEST(MainLayout, RestorePlacement) {
  const QRectF design(0, 0, 9000, 7500);
  const double sw = 28800, sh = 16200;  // 1920 × 1080 at 96 dpi
  struct Case {
    PlacementIni ini;
    QRectF want;
  } cases[] = {
      {{}, {100, 100, 3500, 3500}},                                    // fresh settings
      {{"10000", "8000", "1500", "2000"}, {2000, 1500, 10000, 8000}},  // kept
      {{"0", "-5", "1500", "2000"}, {2000, 1500, 9000, 7500}},         // design size kept
      {{"10000", "8000", "-1", "2000"}, {2000, (sh - 8000) / 2, 10000, 8000}},
      {{"10000", "8000", "15201", "27801"}, {(sw - 10000) / 2, (sh - 8000) / 2, 10000, 8000}},
      {{"10000", "8000", "15200", "27800"}, {27800, 15200, 10000, 8000}},  // the edge itself stays
      {{"10000", "8000", " 150.5x", "abc"}, {0, 150.5, 10000, 8000}},      // leading-number parse
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RestorePlacement(design, sw, sh, c.ini), c.want)
        << c.ini.width.toStdString() << " " << c.ini.top.toStdString();
  }
  EXPECT_DOUBLE_EQ(TwipsPerPixel(96), 15);
  EXPECT_DOUBLE_EQ(TwipsPerPixel(144), 10);
}

TEST(MainLayout, MinimumInWholePixelsIsNeverBelowTheTwips) {
  struct Case {
    double dpi;
    int width, height;
  } cases[] = {{96, 567, 467}, {120, 709, 584}, {144, 850, 700}, {192, 1134, 934}};
  for (const Case& c : cases) {
    const double tpp = TwipsPerPixel(c.dpi);
    EXPECT_EQ(MinimumPixels(MinWidthTwips, tpp), c.width) << c.dpi;
    EXPECT_EQ(MinimumPixels(MinHeightTwips, tpp), c.height) << c.dpi;
  }
}
