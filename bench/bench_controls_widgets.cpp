// One repaint of the seek bar with the spectrum on, as the 30 ms playback clock makes it; and one
// whole spectrum step as the playing window takes it: the transform of the heard sound, the bar
// drawn with its time text, and the box copied to the window.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <array>
#include <cmath>
#include <random>
#include <vector>

#include "audio/Fft4096.h"
#include "audio/ModBass.h"
#include "controls/PictureBox.h"
#include "controls/clsProgress.h"

namespace {

void BM_SeekBarRepaintWithSpectrum(benchmark::State& state) {
  QWidget top;
  top.resize(600, 200);
  auto* pic = new PictureBox(&top);
  pic->setGeometry(10, 166, 474, static_cast<int>(state.range(0)));
  top.show();
  clsProgress bar(nullptr, 120);  // 81 bands
  bar.SetTargetPictureBox(pic);
  bar.Create();
  bar.SetProgressHeightDelta(0);
  bar.SetMAX(240);
  bar.SetValue(100);
  // A moving, loud spectrum, so every column is tall and the peaks keep being caught.
  std::array<float, 2048> bins{};
  int frame = 0;
  bar.SetSpectrumSource({[] { return true; }, [] { return true; },
                         [&](float* out) {
                           ++frame;
                           for (int i = 0; i < 2048; ++i)
                             out[i] = bins[i] = 0.3f * (0.6f + 0.4f * std::sin(0.05f * i + 0.3f * frame));
                         }});
  bar.SetEnabledVis(true);
  QObject::connect(&bar, &clsProgress::PostRender, [&](bool) { bar.text("01:40 / 04:00", 0, 0, true); });
  if (bar.BandMax() != 80) state.SkipWithError("expected 81 bands");
  double v = 0;
  for (auto _ : state) {
    v = v >= 240 ? 0 : v + 0.03;
    bar.SetValue(v);
    benchmark::DoNotOptimize(pic->Dc().isActive());
  }
}
BENCHMARK(BM_SeekBarRepaintWithSpectrum)->Arg(15)->Arg(40)->Unit(benchmark::kMicrosecond);

struct PaintCount : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

// Kept out of line so that a profiler can count one step alone
// (valgrind --tool=callgrind --toggle-collect='*OneSpectrumStep(*').
[[gnu::noinline]] void OneSpectrumStep(clsProgress& bar, QWidget& top, double value) {
  bar.SetValue(value);
  QCoreApplication::sendPostedEvents(&top, QEvent::UpdateRequest);
}

// The main window's seek bar (474 x 15 at 96 dpi: 71 bands) under music: a bass line, a few
// partials and noise, heard 30 ms further on at every step.
void BM_SpectrumStepAsPlayed(benchmark::State& state) {
  QWidget top;
  top.resize(600, 200);
  auto* pic = new PictureBox(&top);
  pic->setGeometry(10, 166, 474, 15);
  top.show();
  PaintCount count;
  pic->installEventFilter(&count);
  clsProgress bar(nullptr, 96);
  bar.SetTargetPictureBox(pic);
  bar.Create();
  bar.SetProgressHeightDelta(0);
  bar.SetMAX(240);
  constexpr int kRate = 44100, kStep = kRate * 30 / 1000;
  std::vector<float> sound(kRate * 4);
  std::mt19937 noise(7);
  std::normal_distribution<float> hiss(0.0f, 0.05f);
  for (std::size_t i = 0; i < sound.size(); ++i) {
    const double t = double(i) / kRate, beat = std::fmod(t, 0.5);
    sound[i] =
        float(0.4 * std::exp(-6 * beat) * std::sin(2 * M_PI * 55 * t) + 0.15 * std::sin(2 * M_PI * 440 * t) +
              0.08 * std::sin(2 * M_PI * 1320 * t + std::sin(2 * M_PI * 3 * t)) + hiss(noise));
  }
  std::size_t heard = 0;
  const int bins = bar.BinsRead();
  bar.SetSpectrumSource({[] { return true; }, [] { return true; },
                         [&](float* out) {
                           heard = (heard + kStep) % (sound.size() - Fft4096::kSize);
                           Fft4096::Instance().Magnitudes(sound.data() + heard, out, bins);
                         }});
  bar.SetEnabledVis(true);
  QObject::connect(&bar, &clsProgress::PostRender, [&](bool) {
    bar.text(ModBass::FormatTime(bar.Value()) + QStringLiteral(" / ") + ModBass::FormatTime(bar.MAX()), 0, 1,
             true, 0x777777);
  });
  double v = 100;
  bar.SetValue(v);  // the transform's plan and the glyphs are made once, before the steps
  QCoreApplication::processEvents();
  count.paints = 0;
  for (auto _ : state) {
    v += 0.03;
    OneSpectrumStep(bar, top, v);
  }
  state.counters["paints_per_step"] = double(count.paints) / double(state.iterations());
}
BENCHMARK(BM_SpectrumStepAsPlayed)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
