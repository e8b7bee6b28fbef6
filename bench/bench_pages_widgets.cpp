// Page painting, paging through a long list, and one search keystroke over 10000 rows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>

#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/PictureBox.h"
#include "controls/clsListViewControl.h"
#include "info/ModSongInfo.h"
#include "windows/TagReadAhead.h"
#include "windows/clsPlayList.h"
#include "windows/frmPlayList.h"

namespace {

QApplication& App() {
  static int argc = 1;
  static char arg0[] = "bench";
  static char* argv[] = {arg0, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

void FillPage(frmPlayList& page, int n) {
  for (int i = 0; i < n; ++i) {
    auto e = std::make_shared<clsItem>();
    e->Title = QStringLiteral("Song title number %1").arg(i);
    e->Artist = QStringLiteral("Artist %1").arg(i % 97);
    e->Album = QStringLiteral("Album %1").arg(i % 31);
    e->File = QStringLiteral("/music/%1/song%2.mp3").arg(i % 31).arg(i);
    e->FileType = QStringLiteral("MP3");
    e->Samples = 44100;
    e->BitRate = 320;
    e->Channel = 2;
    e->Time = 176400.0f * 200;
    e->Tag = true;
    page.List().ArrAdd(e);
  }
}

void Render(frmPlayList& page, QImage& target) {
  QWidget* vp = page.ListWindow()->viewport();
  QPainter p(&target);
  vp->render(&p);
}

void BM_PaintFullPage(benchmark::State& state) {
  App();
  frmPlayList page(nullptr);
  page.resize(640, 617);  // a 600-pixel list below the header
  FillPage(page, 100);
  page.show();
  QImage target(page.ListWindow()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) Render(page, target);
}
BENCHMARK(BM_PaintFullPage)->Unit(benchmark::kMillisecond);

void BM_ScrollByPages(benchmark::State& state) {
  App();
  frmPlayList page(nullptr);
  page.resize(640, 617);
  FillPage(page, 10000);
  page.show();
  QImage target(page.ListWindow()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  QScrollBar* bar = page.ListWindow()->verticalScrollBar();
  int value = 0;
  double worstMs = 0;     // the figure that matters is the slowest paint, not the mean
  for (auto _ : state) {  // one page step and its repaint per iteration
    QElapsedTimer step;
    step.start();
    value += bar->pageStep();
    if (value > bar->maximum()) value = 0;
    bar->setValue(value);
    Render(page, target);
    worstMs = std::max(worstMs, step.nsecsElapsed() / 1e6);
  }
  state.counters["worst_step_ms"] = worstMs;
}
BENCHMARK(BM_ScrollByPages)->Unit(benchmark::kMillisecond);

void BM_SearchKeystroke(benchmark::State& state) {
  App();
  frmPlayList page(nullptr);
  page.resize(640, 617);
  FillPage(page, 10000);
  page.show();
  QImage target(page.ListWindow()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  bool flip = false;
  for (auto _ : state) {  // the box's change: filter, then the repaint
    page.Filter(flip ? QStringLiteral("artist 1") : QStringLiteral("artist 12"), true);
    Render(page, target);
    flip = !flip;
  }
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond);

// A folder of 10000 tagged MP3s, hard links of one small file, as an add of a large folder sees:
// one without an encoder's info frame, and one with the frame LAME and ffmpeg write.
struct TaggedFolder {
  QTemporaryDir dir;
  QStringList files;
  explicit TaggedFolder(const char* song) {
    const QByteArray source = QFile::encodeName(QString::fromUtf8(song));
    for (int i = 0; i < 10000; ++i) {
      const QString f = dir.filePath(QStringLiteral("%1 - song.mp3").arg(i, 5, 10, QChar('0')));
      if (::link(source.constData(), QFile::encodeName(f).constData()) == 0) files << f;
    }
  }
};

TaggedFolder& Tagged(bool infoFrame = false) {
  static TaggedFolder plain(SV_TEST_DATA "/info/v23.mp3");
  static TaggedFolder encoded(SV_TEST_DATA "/audio/cbr.mp3");
  return infoFrame ? encoded : plain;
}

// All details of a 10000-song add read ahead on the readers, rows handed back to this thread;
// worst_step_ms is the longest the window thread spent on one turn of its event loop meanwhile.
// Arg 1: the songs with an info frame.
void BM_ReadAheadAdd10000(benchmark::State& state) {
  App();
  auto& folder = Tagged(state.range(0) != 0);
  if (folder.files.size() != 10000) state.SkipWithError("no hard links here");
  double worstMs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QWidget area;
    area.resize(640, 617);
    PictureBox tabs;
    clsPlayList strip;
    strip.Init(&area, &tabs);
    strip.Add();
    frmPlayList* page = strip.GetOne(0);
    page->PopuLationStart();
    for (const QString& f : folder.files) page->Core().AddFile(f);
    state.ResumeTiming();
    page->PopuLationFinish();
    while (!strip.ReadAhead().Idle()) {
      QElapsedTimer step;
      step.start();
      QCoreApplication::processEvents();
      worstMs = std::max(worstMs, step.nsecsElapsed() / 1e6);
      QThread::usleep(200);
    }
    if (strip.ReadAhead().Filled() != 10000) state.SkipWithError("not every song read");
  }
  state.counters["worst_step_ms"] = worstMs;
}
BENCHMARK(BM_ReadAheadAdd10000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The window thread's own part of a dropped 10000-song folder: the walk, the records and the
// rows, up to the hand-over to the readers (stopped with the page, outside the timing).
void BM_DropFolder10000(benchmark::State& state) {
  App();
  ModBass::LoadPlugins("/nonexistent");  // the built-in formats give the pattern of song names
  auto& folder = Tagged();
  if (folder.files.size() != 10000) state.SkipWithError("no hard links here");
  QWidget area;
  area.resize(640, 617);
  PictureBox tabs;
  for (auto _ : state) {
    state.PauseTiming();
    auto strip = std::make_unique<clsPlayList>();
    strip->Init(&area, &tabs);
    strip->Add();
    frmPlayList* page = strip->GetOne(0);
    state.ResumeTiming();
    page->Core().FilesDropped({folder.dir.path()});
    state.PauseTiming();
    if (page->List().ListCount() != 10000) {
      state.SkipWithError("not every song added");
      break;
    }
    strip.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_DropFolder10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The same details read one by one on one thread, as drawing every row would.
void BM_ReadAheadBaseline_OneThread10000(benchmark::State& state) {
  auto& folder = Tagged();
  for (auto _ : state) {
    for (const QString& f : folder.files) {
      clsItem e;
      e.File = f;
      ModSongInfo::LazyRead(e, ModSongInfo::TagCase::AsTagged);
      benchmark::DoNotOptimize(e);
    }
  }
}
BENCHMARK(BM_ReadAheadBaseline_OneThread10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
