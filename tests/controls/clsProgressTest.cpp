#include <gtest/gtest.h>

#include <QCursor>
#include <QFocusEvent>
#include <cmath>

#include "ControlsTestUtil.h"
#include "controls/clsProgress.h"

using namespace ctl;

namespace {
struct Slider {
  QWidget top;
  PictureBox* box = new PictureBox(&top);
  clsProgress bar{nullptr, 96};
  std::vector<std::string> log;

  explicit Slider(int w = 200, int h = 20) {
    top.resize(w + 20, h + 20);
    box->setGeometry(0, 0, w, h);
    top.show();
    bar.SetTargetPictureBox(box);
    bar.Create();
    QObject::connect(&bar, &clsProgress::PositionSet,
                     [this](double p, double) { log.push_back("Set " + Num(p)); });
    QObject::connect(&bar, &clsProgress::PositionSetByMouse,
                     [this](double p) { log.push_back("ByMouse " + Num(p)); });
    QObject::connect(&bar, &clsProgress::MouseDown, [this] { log.push_back("Down"); });
    QObject::connect(&bar, &clsProgress::MouseUp, [this] { log.push_back("Up"); });
    QObject::connect(&bar, &clsProgress::MouseMove,
                     [this](double v, double, double) { log.push_back("Move " + Num(v)); });
    QObject::connect(&bar, &clsProgress::MouseInside, [this](bool in) { log.push_back(in ? "In" : "Out"); });
    QObject::connect(&bar, &clsProgress::PostRender, [this](bool) { log.push_back("Render"); });
    QObject::connect(&bar, &clsProgress::Resize, [this] { log.push_back("Resize"); });
  }
  static std::string Num(double v) { return std::to_string(static_cast<int>(std::lround(v))); }
};
using Log = std::vector<std::string>;
}  // namespace

TEST(clsProgress, ValueAndMaxClampAndDefaults) {
  Slider s;
  EXPECT_EQ(s.bar.MAX(), 1);
  EXPECT_EQ(s.bar.PageSize(), 2);
  EXPECT_EQ(s.bar.ProgressHeightDelta(), 5);
  s.bar.SetMAX(0.25);
  EXPECT_EQ(s.bar.MAX(), 1);
  s.bar.SetMAX(100);
  struct {
    double in, want;
  } cases[] = {{150, 100}, {-3, 0}, {42.5, 42.5}, {100, 100}};
  for (auto c : cases) {
    s.bar.SetValue(c.in);
    EXPECT_EQ(s.bar.Value(), c.want) << c.in;
  }
  s.bar.SetMAX(10);  // not re-clamped
  EXPECT_EQ(s.bar.Value(), 100);
  // Nonsense numbers keep the range and the value usable, and the bar is still drawable.
  s.bar.SetMAX(std::nan(""));
  EXPECT_EQ(s.bar.MAX(), 1);
  s.bar.SetValue(std::nan(""));
  EXPECT_EQ(s.bar.Value(), 0);
  s.bar.SetMAX(1e300);
  s.bar.SetValue(1e300);
  s.bar.SetMAX(1);  // a bar of 1e302 pixels asked for: drawn to the box's edge
  EXPECT_EQ(Pixel(*s.box, 150, 10), Rgb(56, 60, 63));
}

TEST(clsProgress, BarWidthFollowsValueAndShadeFollowsDrag) {
  Slider s(102, 20);
  s.bar.SetProgressHeightDelta(0);
  s.bar.SetMAX(100);
  s.bar.SetValue(50);  // bar 50 pixels: x 1..50, interior 2..49
  const QRgb idle = Rgb(56, 60, 63), frame = Rgb(85, 85, 85), back = Rgb(34, 34, 34);
  EXPECT_EQ(Pixel(*s.box, 0, 10), frame);
  EXPECT_EQ(Pixel(*s.box, 101, 10), frame);
  EXPECT_EQ(Pixel(*s.box, 30, 0), frame);
  EXPECT_EQ(Pixel(*s.box, 30, 19), frame);
  EXPECT_EQ(Pixel(*s.box, 25, 10), idle);
  EXPECT_EQ(Pixel(*s.box, 60, 10), back);
  Press(s.box, Qt::LeftButton, {51, 10});
  EXPECT_EQ(Pixel(*s.box, 25, 10), Rgb(73, 77, 80));
}

TEST(clsProgress, WheelStepsByPageSizeAndRaisesBothEvents) {
  Slider s;
  s.bar.SetMAX(10000);
  s.bar.SetPageSize(200);
  s.bar.SetValue(5000);
  s.log.clear();
  Wheel(s.box, 120);
  EXPECT_EQ(s.bar.Value(), 5200);
  EXPECT_EQ(s.log, (Log{"Render", "Set 5200", "ByMouse 5200"}));
  Wheel(s.box, -120);
  Wheel(s.box, -120);
  EXPECT_EQ(s.bar.Value(), 4800);
  s.bar.SetValue(100);
  Wheel(s.box, -120);
  EXPECT_EQ(s.bar.Value(), 0);
}

TEST(clsProgress, LeftDragFollowsPointerInEventOrder) {
  Slider s(200, 20);
  s.bar.SetMAX(100);
  s.log.clear();
  Move(s.box, Qt::NoButton, {20, 5});
  Press(s.box, Qt::LeftButton, {50, 5});
  Move(s.box, Qt::LeftButton, {100, 5});
  Move(s.box, Qt::LeftButton, {100, 5});  // a repeat: ignored
  Release(s.box, Qt::LeftButton, {100, 5});
  EXPECT_EQ(s.log, (Log{"In", "Move 10",                                        // hover
                        "Down", "Render", "Set 25", "Render", "ByMouse 25",     // press
                        "Move 50", "Render", "Set 50", "Render", "ByMouse 50",  // drag
                        "Up", "Render"}));
  EXPECT_FALSE(s.bar.MouseDriving());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(s.box, &leave);
  EXPECT_EQ(s.log.back(), "Out");
  EXPECT_FALSE(s.bar.CursorInside());
}

TEST(clsProgress, RightDragSetsValueAtPressOnly) {
  Slider s(200, 20);
  s.bar.SetMAX(100);
  Press(s.box, Qt::RightButton, {40, 5});
  EXPECT_EQ(s.bar.Value(), 20);
  EXPECT_TRUE(s.bar.MouseDriving());
  Move(s.box, Qt::RightButton, {160, 5});
  EXPECT_EQ(s.bar.Value(), 20);
  Move(s.box, Qt::LeftButton | Qt::RightButton, {170, 5});  // not exactly the left button
  EXPECT_EQ(s.bar.Value(), 20);
}

TEST(clsProgress, FocusLossEndsDrag) {
  Slider s(200, 20);
  s.bar.SetMAX(100);
  Press(s.box, Qt::LeftButton, {40, 5});
  s.log.clear();
  QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(s.box, &out);
  EXPECT_EQ(s.log, (Log{"Up"}));
  EXPECT_FALSE(s.bar.MouseDriving());
  Move(s.box, Qt::LeftButton, {160, 5});
  EXPECT_EQ(s.bar.Value(), 20);
  s.bar.PaintMe();
  EXPECT_EQ(Pixel(*s.box, 20, 10), Rgb(56, 60, 63));  // the idle shade again
  QApplication::sendEvent(s.box, &out);
  EXPECT_EQ(s.log.back(), "Render");  // no second MouseUp
}

TEST(clsProgress, ResizeRepaintsThenReports) {
  Slider s(200, 20);
  s.log.clear();
  s.box->resize(150, 20);
  ASSERT_GE(s.log.size(), 3u);
  EXPECT_EQ((Log(s.log.end() - 3, s.log.end())), (Log{"Render", "Resize", "Set 0"}));
}

TEST(clsProgress, BandCountFollowsDpiAndGradientBlendsGreys) {
  EXPECT_EQ(clsProgress::BandMaxForDpi(120), 80);
  EXPECT_EQ(clsProgress::BandMaxForDpi(96), 70);
  EXPECT_EQ(clsProgress::BandMaxForDpi(144), 70);
  EXPECT_EQ(clsProgress(nullptr, 120).BandMax(), 80);
  struct {
    double t;
    std::uint32_t want;
  } cases[] = {{0, 0x222222}, {0.25, 0x3C3C3C}, {0.5, 0x555555}, {0.75, 0x5E5E5E}, {1, 0x666666}};
  // 0.25: 59.5 -> 60 (even); 0.75: 93.5 -> 94 (even)
  for (auto c : cases) EXPECT_EQ(clsProgress::GradientColour(c.t), c.want) << c.t;
}

namespace {
struct FixedSpectrum {
  std::array<float, 2048> bins{};
  bool active = true;
  clsProgress::SpectrumSource Source() {
    return {[] { return true; }, [this] { return active; },
            [this](float* out) { std::copy(bins.begin(), bins.end(), out); }};
  }
};
double Weight(int b) { return 1 + (1 - std::cos((2 * M_PI * b + 3) / 25 + 3)) / 2; }
}  // namespace

TEST(clsProgress, SpectrumBandsCarryTheRunningSum) {
  Slider s(400, 40);
  FixedSpectrum fft;
  for (int i = 1; i <= 5; ++i) fft.bins[i] = 0.015f;  // band 0's bins, 0.05 after scaling
  fft.bins[0] = 1;                                    // bin 0 and the skipped bin 6 take no part
  fft.bins[6] = 1;
  s.bar.SetSpectrumSource(fft.Source());
  s.bar.SetEnabledVis(true);
  s.bar.PaintMe();
  ASSERT_EQ(s.bar.BandMax(), 70);
  double sum = 0.25 * Weight(0) / 4;
  EXPECT_NEAR(s.bar.BandLevel(0), sum, 1e-6);
  sum = sum * Weight(1) / 4;
  EXPECT_NEAR(s.bar.BandLevel(1), sum, 1e-6);  // nothing of its own, only what it carried
  EXPECT_GT(s.bar.BandLevel(1), 0);
  // Bands at and after 3/5 use two-bin steps: bin 253 is the first of band 42.
  fft.bins = {};
  fft.bins[253] = 0.3f;
  Slider t(400, 40);
  t.bar.SetSpectrumSource(fft.Source());
  t.bar.SetEnabledVis(true);
  t.bar.PaintMe();
  EXPECT_EQ(t.bar.BandLevel(41), 0);
  EXPECT_NEAR(t.bar.BandLevel(42), std::min(1.0, 1.0 * Weight(42) / 2), 1e-6);
  // Loud input is capped at 1, then decays by 0.07 a step when the input stops.
  fft.bins.fill(0.6f);
  t.bar.PaintMe();
  EXPECT_EQ(t.bar.BandLevel(10), 1);
  fft.bins = {};
  t.bar.PaintMe();
  t.bar.PaintMe();
  EXPECT_NEAR(t.bar.BandLevel(10), 0.86, 1e-9);
  // Not active: no step at all, the levels stay.
  fft.active = false;
  t.bar.PaintMe();
  EXPECT_NEAR(t.bar.BandLevel(10), 0.86, 1e-9);
}

TEST(clsProgress, PeakHoldsFifteenRepaintsThenSinksOnePixelEach) {
  Slider s(400, 40);
  FixedSpectrum fft;
  fft.bins.fill(1.0f);
  s.bar.SetSpectrumSource(fft.Source());
  s.bar.SetEnabledVis(true);
  for (int i = 0; i < 3; ++i) s.bar.PaintMe();  // the peak sinks from 0 to the column top (2)
  EXPECT_EQ(s.bar.PeakY(5), 2);
  EXPECT_EQ(s.bar.PeakHold(5), 14);
  fft.bins = {};
  std::vector<float> ys;
  for (int i = 0; i < 17; ++i) {
    s.bar.PaintMe();
    ys.push_back(s.bar.PeakY(5));
  }
  // The first quiet repaint still reaches the marker (level 0.93) and renews the hold; then it
  // holds through the fifteenth repaint and sinks one pixel per repaint.
  for (int i = 0; i < 14; ++i) EXPECT_EQ(ys[i], 2) << i;
  EXPECT_EQ(ys[14], 3);
  EXPECT_EQ(ys[16], 5);
  // The last repaint drew the marker one pixel above the PeakY it began with (4), 3 pixels wide
  // at SpectrumX + 4b, before letting it sink.
  EXPECT_EQ(Pixel(*s.box, 4 * 5 + 2, 3),
            BgrColour(clsProgress::GradientColour(1 - 3.0 / 40)).rgb() & 0xFFFFFF);
  EXPECT_EQ(Pixel(*s.box, 4 * 5 + 3, 3), Rgb(34, 34, 34));
  EXPECT_EQ(Pixel(*s.box, 4 * 5 + 2, 4), Rgb(34, 34, 34));
}

TEST(clsProgress, SpectrumColumnIsEveryOtherRowInTheGradient) {
  Slider s(400, 40);
  s.bar.SetProgressHeightDelta(0);
  FixedSpectrum fft;
  fft.bins.fill(1.0f);  // every band at 1: top 2, dashes for y = 1, 3 ... 37
  s.bar.SetSpectrumSource(fft.Source());
  s.bar.SetEnabledVis(true);
  s.bar.PaintMe();
  const QRgb back = Rgb(34, 34, 34);
  const auto shade = [](int y) { return BgrColour(clsProgress::GradientColour(y / 40.0)).rgb() & 0xFFFFFF; };
  for (int y = 1; y <= 38; ++y) {
    const int row = 40 - y - 1;
    const QRgb want = y % 2 == 1 && y <= 37 ? shade(y) : back;
    for (int x = 20; x < 23; ++x) EXPECT_EQ(Pixel(*s.box, x, row), want) << "y " << y << " x " << x;
    EXPECT_EQ(Pixel(*s.box, 23, row), back) << y;  // 3 pixels wide, pitch 4
  }
}

namespace {
// What reached the screen: the box's image copied through the regions its paint events carried.
struct Screen : QObject {
  PictureBox* box = nullptr;
  QImage shown;
  QRect lastPaint;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::Paint) return false;
    const QImage& image = box->Image();
    if (shown.size() != image.size()) {
      shown = QImage(image.size(), image.format());
      shown.fill(Qt::magenta);
    }
    const QRegion& region = static_cast<QPaintEvent*>(e)->region();
    lastPaint = region.boundingRect();
    QPainter p(&shown);
    for (const QRect& r : region) p.drawImage(r.topLeft(), image, r);
    return false;
  }
};
}  // namespace

TEST(clsProgress, SpectrumStepsDrawWhatAWholeRepaintDrawsAndShowIt) {
  // Two bars fed the same spectrum: one moved by new values as the playback clock moves it, the
  // other repainted whole at every step. The first repaints only the columns a step moved, under
  // its time text, or nothing at all.
  Slider s(400, 40), t(400, 40);
  FixedSpectrum fft;
  Screen screen;
  screen.box = s.box;
  s.box->installEventFilter(&screen);
  for (Slider* x : {&s, &t}) {
    x->bar.SetMAX(100);
    x->bar.SetSpectrumSource(fft.Source());
    x->bar.SetCaptionOf([](double v) { return QString::number(int(v)) + QStringLiteral(" / 100"); });
    QObject::connect(&x->bar, &clsProgress::PostRender, [x](bool) {
      x->bar.text(QString::number(int(x->bar.Value())) + QStringLiteral(" / 100"), 0, 1, true);
    });
    x->bar.SetEnabledVis(true);
  }
  double v = 10;
  int resting = 0, narrow = 0;
  for (int step = 0; step < 140; ++step) {
    fft.bins = {};
    if (step < 40)  // loud and moving, then silence, then one band alone
      for (int k = 1; k < 512; ++k) fft.bins[k] = 0.3f * float((k * 7 + step * 13) % 11) / 10.0f;
    if (step >= 110) fft.bins[2] = 0.3f * float(step % 4);
    if (step % 25 == 0) v += 7;  // the bar and its text move now and then
    const int repaints = s.bar.Repaints();
    s.bar.SetValue(v);
    t.bar.SetEnabledVis(true);  // a whole repaint at the next value
    t.bar.SetValue(v);
    QCoreApplication::processEvents();
    ASSERT_EQ(s.box->Image(), t.box->Image()) << step;
    ASSERT_EQ(screen.shown, s.box->Image()) << step;
    if (s.bar.Repaints() == repaints) ++resting;
    if (step >= 111 && s.bar.Repaints() > repaints && screen.lastPaint.width() < 40) ++narrow;
  }
  EXPECT_EQ(s.bar.SpectrumSteps(), 140);
  EXPECT_GE(resting, 10);  // silence: the peaks sink, then rest
  EXPECT_GE(narrow, 10);   // band 0 and the ridge it carries, not the whole spectrum
}
