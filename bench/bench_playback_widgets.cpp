// The cost of playing: the real main window, visible, playing a song with lyrics on screen and
// the spectrum on the seek bar, for SV_PLAY_SECONDS (default 30) of wall time. Reports the
// process's CPU time over that span as a share of one core (every thread counted: the output
// thread and decoding included).
//
// Run on a display: scripts/measure-playback-cpu.sh (Xvfb, SDL's dummy audio driver).

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>

#include "app/Settings.h"
#include "audio/ModBass.h"
#include "info/modLrc.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

void BM_PlayWithLyricsAndSpectrum(benchmark::State& state) {
  const double seconds = qEnvironmentVariableIsSet("SV_PLAY_SECONDS")
                             ? qEnvironmentVariable("SV_PLAY_SECONDS").toDouble()
                             : 30.0;
  QTemporaryDir dir;
  const QString song = dir.filePath("sung.wav");
  QFile::copy(QStringLiteral(SV_TEST_DATA "/e2e/lyrics/sung.wav"), song);
  QFile::copy(QStringLiteral(SV_TEST_DATA "/e2e/lyrics/sung.lrc"), dir.filePath("sung.lrc"));
  QFile ini(dir.filePath("Setting.ini"));
  ini.open(QIODevice::WriteOnly);
  // Single-song repeat keeps the two-second song (and its lyrics) going; spectrum on.
  ini.write("[Setting]\nSavedVolume=5000\nLoopIndex=2\nVis=1\n");
  ini.close();
  Settings settings;
  settings.Load(dir.filePath("Setting.ini"));
  frmMain w(settings);
  w.show();
  frmPlayList* page = w.PlayList()->Active();
  page->Core().AddFile(song);
  page->PopuLationFinish();
  double share = 0;
  for (auto _ : state) {
    page->PlayRow(0);
    QElapsedTimer t;
    t.start();
    const double cpu0 = CpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    share = (CpuSeconds() - cpu0) / (t.nsecsElapsed() / 1e9);
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
  }
  state.counters["cpu_percent_of_one_core"] = share * 100;
  state.counters["lyrics_loaded"] = modLrc::LrcLoaded ? 1 : 0;
  state.counters["spectrum"] = settings.Vis;
  w.ShowIdle();
  w.ExitRequested = true;
  w.close();
}
BENCHMARK(BM_PlayWithLyricsAndSpectrum)->Unit(benchmark::kSecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
