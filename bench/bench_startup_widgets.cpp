// Start-up with a full database: 15 playlists of 10000 songs whose files exist. Side by side,
// the database load that `sonvale-cli db dump` does and the main window's construction up to its
// first paint, plus the resident memory the loaded player holds per song.
//
// Run offscreen: QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy bench_startup_widgets

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "FirstPaint.h"
#include "ResidentMemory.h"
#include "app/Settings.h"
#include "audio/ModBass.h"
#include "model/clsItem.h"
#include "storage/ModDatabase.h"
#include "storage/PlaylistPage.h"
#include "windows/frmMain.h"

namespace {

constexpr int kPages = 15, kSongs = 10000, kFiles = 200;

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_startup_widgets";
  static char* argv[] = {name, nullptr};
  // Never destroyed: the windows' statics outlive main().
  static QApplication* app = new QApplication(argc, argv);
  return *app;
}

// A program folder with Database.db; the songs cycle over kFiles real files.
struct Folder {
  QTemporaryDir dir;
  QString db;
  Folder() {
    const QString music = dir.filePath("music");
    QDir().mkpath(music);
    const QString src = QStringLiteral(SV_TEST_DATA "/storage/stereo.wav");
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
      files << QStringLiteral("%1/song %2.wav").arg(music).arg(i, 4, 10, QLatin1Char('0'));
      QFile::copy(src, files.back());
    }
    std::vector<std::unique_ptr<PlaylistPage>> pages;
    std::vector<const PlaylistPage*> view;
    for (int p = 0; p < kPages; ++p) {
      auto page = std::make_unique<PlaylistPage>();
      page->Id = p;
      page->Title = QStringLiteral("List %1").arg(p + 1);
      for (int s = 0; s < kSongs; ++s) {
        auto e = std::make_shared<clsItem>();
        e->File = files[s % kFiles];
        e->Title = QStringLiteral("Title %1").arg(s);
        e->Artist = QStringLiteral("Artist %1").arg(s % 97);
        e->Album = QStringLiteral("Album %1").arg(s % 31);
        e->FullTitle = e->Artist + QStringLiteral(" - ") + e->Title;
        e->Tag = true;
        e->Time = 176400u * 200u;
        e->Rating = std::int16_t(s % 6);
        page->List.ArrAdd(e);
      }
      view.push_back(page.get());
      pages.push_back(std::move(page));
    }
    db = dir.filePath("Database.db");
    ModDatabase::Save(db, view, 0);
  }
};

Folder& Data() {
  static Folder f;
  return f;
}

// What `sonvale-cli db dump` spends on reading the database (its JSON printing aside).
void BM_DbDumpLoad(benchmark::State& state) {
  const QString db = Data().db;
  for (auto _ : state) {
    ModDatabase::Contents c = ModDatabase::Load(db);
    benchmark::DoNotOptimize(c.Playlists.data());
  }
}
BENCHMARK(BM_DbDumpLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FirstPaint(benchmark::State& state) {
  App();
  Folder& f = Data();
  double rssPerSong = 0, constructMs = 0;
  bool first = true;
  for (auto _ : state) {
    malloc_trim(0);  // what earlier runs freed does not hide this run's growth
    const long before = ResidentKb();
    Settings settings;
    settings.Load(f.dir.filePath("Setting.ini"));
    QElapsedTimer t;
    t.start();
    auto w = std::make_unique<frmMain>(settings);
    constructMs = t.nsecsElapsed() / 1e6;
    FirstPaint watch;
    watch.target = w.get();
    qApp->installEventFilter(&watch);
    w->show();
    while (!watch.seen) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
    qApp->removeEventFilter(&watch);
    if (first) rssPerSong = (ResidentKb() - before) * 1024.0 / (kPages * kSongs);
    first = false;
    state.PauseTiming();
    w->ExitRequested = true;
    w->close();
    w.reset();
    QFile::remove(f.db + QStringLiteral(".bak"));
    state.ResumeTiming();
  }
  state.counters["rss_bytes_per_song"] = rssPerSong;
  state.counters["construct_ms"] = constructMs;
}
BENCHMARK(BM_FirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  App();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
