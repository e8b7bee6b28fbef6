// Loudness measurement speed: seconds of sound measured per second of one core, for MP3 (the
// built-in decoder) and FLAC (the plug-in), on a generated minute of noise.
#include <benchmark/benchmark.h>

#include <QProcess>
#include <QTemporaryDir>

#include "audio/LoudnessMeter.h"
#include "audio/PluginHost.h"

namespace {

constexpr double kSeconds = 60;

QString Generated(const QTemporaryDir& dir, const char* name, const QStringList& codec) {
  const QString path = dir.path() + "/" + name;
  QStringList args = {
      "-nostdin",
      "-loglevel",
      "error",
      "-y",
      "-f",
      "lavfi",
      "-i",
      QStringLiteral("anoisesrc=color=pink:amplitude=0.3:duration=%1:sample_rate=44100").arg(kSeconds),
      "-ac",
      "2"};
  args << codec << path;
  QProcess p;
  p.start("ffmpeg", args);
  return p.waitForFinished(120000) && p.exitCode() == 0 ? path : QString();
}

void Measure(benchmark::State& state, const char* name, const QStringList& codec) {
  QTemporaryDir dir;
  const QString path = Generated(dir, name, codec);
  if (path.isEmpty()) {
    state.SkipWithError("ffmpeg could not make the file");
    return;
  }
  PluginHost::Load(QStringLiteral(SV_BIN_DIR "/Plugin/flac.dll"));
  for (auto _ : state) {
    LoudnessMeter meter;
    benchmark::DoNotOptimize(meter.Measure(path));
  }
  // "x real time": seconds of sound per second of the benchmark's one thread.
  state.counters["x_real_time"] =
      benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_LoudnessMp3(benchmark::State& state) {
  Measure(state, "noise.mp3", {"-c:a", "libmp3lame", "-b:a", "192k"});
}
void BM_LoudnessFlac(benchmark::State& state) { Measure(state, "noise.flac", {"-c:a", "flac"}); }

BENCHMARK(BM_LoudnessMp3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoudnessFlac)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
