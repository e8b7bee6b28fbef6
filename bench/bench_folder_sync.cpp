// Followed folders on tmpfs (where the system has one).
//   Latency: from the last file of a copy written to the playlist holding it, target <= 2 s; a
//   single song, an album of 20 and an unpack of 5000 into a folder that a second playlist
//   follows, while a full playlist follows a library of 10000 songs in 1000 folders (all of
//   them watched by the same watcher).
//   One look at that library with nothing changed: what a change under it costs the window
//   thread on top.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <functional>
#include <memory>

#include "app/FolderSync.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "storage/PlaylistPage.h"

namespace {

QString TempBase() {
  const QFileInfo shm(QStringLiteral("/dev/shm"));
  return shm.isDir() && shm.isWritable() ? shm.filePath() + "/sonvale-bench-XXXXXX" : QString();
}

void Write(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(bytes);
}

void BackDate(const QString& path) {
  QFile f(path);
  if (f.open(QIODevice::ReadWrite))
    f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

// A library of 10000 songs in 1000 folders, followed by one playlist (its songs already in).
struct Library {
  QTemporaryDir dir{TempBase()};
  QString root = dir.path() + "/music";
  QString incoming = dir.path() + "/incoming";
  PlaylistPage page, second;
  std::unique_ptr<FolderSync> sync;
  QByteArray song;

  Library() {
    QFile f(SV_TEST_DATA "/audio/plain22.mp3");
    if (f.open(QIODevice::ReadOnly)) song = f.readAll();
    for (int d = 0; d < 1000; ++d) {
      const QString folder = root + QString("/%1").arg(d, 4, 10, QChar('0'));
      QDir().mkpath(folder);
      for (int i = 0; i < 10; ++i) {
        Write(folder + QString("/%1.mp3").arg(i), song);
        BackDate(folder + QString("/%1.mp3").arg(i));
      }
    }
    QDir().mkpath(incoming);
    page.WatchedFolders = {root};
    second.WatchedFolders = {incoming};
    sync = std::make_unique<FolderSync>([this] { return std::vector<PlaylistPage*>{&page, &second}; });
    sync->Refresh();
  }
};

bool WaitFor(PlaylistPage& page, int count, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (page.List.P_Full_Count() < count) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QThread::usleep(200);
  }
  return true;
}

void FolderSyncLatency(benchmark::State& state, Library& lib) {
  const int files = int(state.range(0));
  int round = 0;
  for (auto _ : state) {
    // The songs of the last round leave first, so that the list keeps room.
    state.PauseTiming();
    const QString folder = lib.incoming + QString("/%1").arg(round++);
    QDir(lib.incoming).removeRecursively();
    QDir().mkpath(lib.incoming);
    while (lib.second.List.P_Full_Count() > 0) lib.second.List.ArrRemove(0);
    QElapsedTimer rest;
    rest.start();
    while (rest.elapsed() < FolderSync::kBurstMs + FolderSync::kSettleMs) QCoreApplication::processEvents();
    const int before = lib.second.List.P_Full_Count();
    QDir().mkpath(folder);
    state.ResumeTiming();
    for (int i = 0; i < files; ++i) Write(folder + QString("/%1.mp3").arg(i, 5, 10, QChar('0')), lib.song);
    const auto written = std::chrono::steady_clock::now();
    if (!WaitFor(lib.second, before + files, 20000)) {
      state.SkipWithError("the songs never came");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - written).count());
  }
  state.counters["library_songs"] = lib.page.List.P_Full_Count();
  state.counters["watched_folders"] = lib.sync->WatchedFolderCount();
  state.counters["polling"] = lib.sync->Polling();
}

void FolderSyncLookWithoutChange(benchmark::State& state, Library& lib) {
  for (auto _ : state) lib.sync->Sync(&lib.page);
  state.counters["songs"] = lib.page.List.P_Full_Count();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ModBass::LoadPlugins(QStringLiteral("/nonexistent-plugin-folder"));
  benchmark::Initialize(&argc, argv);
  Library library;  // built once for every benchmark: 10000 files take a while to write
  benchmark::RegisterBenchmark("BM_FolderSyncLatency", FolderSyncLatency, std::ref(library))
      ->Arg(1)
      ->Arg(20)
      ->Arg(5000)
      ->UseManualTime()
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("BM_FolderSyncLookWithoutChange", FolderSyncLookWithoutChange,
                               std::ref(library))
      ->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
