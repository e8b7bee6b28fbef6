// One repaint of the seek bar with the spectrum on, as the 30 ms playback clock makes it.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <array>
#include <cmath>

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
