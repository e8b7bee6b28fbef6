// The cost of playing: the real main window, visible, playing a song with lyrics on screen and
// the spectrum on the seek bar, for SV_PLAY_SECONDS (default 30) of wall time. Reports the
// process's CPU time over that span as a share of one core (every thread counted: the output
// thread and decoding included), the user-interface thread's own share, and the wake-ups a
// second of the lyric tick and the song tick. The process's figures vary by more than the desktop
// lyrics cost on a shared machine, so their cost is also measured directly: the user-interface
// thread's CPU time in every event the desktop lyrics window receives (its paints and their
// copies to the screen among them), and in the lyric ticks, whose difference between the runs
// with and without the window is what the ticks spend on it.
// Args: karaoke mode off (0) or on (1); the two-second sung song with a line every half second
// (0), or a minute of silence with a line every four seconds, as most songs have them (1); the
// lyric panel only (0) or the desktop lyrics as well (1).
//
// Run on a display: scripts/measure-playback-cpu.sh (Xvfb, SDL's dummy audio driver).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <memory>

#include "app/Settings.h"
#include "audio/ModBass.h"
#include "controls/DesktopLyrics.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec + ts.tv_nsec / 1e9;
}

// Times the outermost delivery of each event to the watched receivers on the user-interface
// thread.
class MeasuredApplication : public QApplication {
 public:
  using QApplication::QApplication;
  QObject* desktop = nullptr;
  QObject* tick = nullptr;
  double desktopSeconds = 0, tickSeconds = 0;

  bool notify(QObject* receiver, QEvent* event) override {
    if (m_depth > 0 || (receiver != tick && (!desktop || !Belongs(receiver))))
      return Deliver(receiver, event);
    const double t0 = ThreadCpuSeconds();
    const bool r = Deliver(receiver, event);
    (receiver == tick ? tickSeconds : desktopSeconds) += ThreadCpuSeconds() - t0;
    return r;
  }

 private:
  // The window, its children, and the window system's window behind it.
  bool Belongs(QObject* o) const {
    if (auto* w = qobject_cast<QWidget*>(desktop); w && o == w->windowHandle()) return true;
    for (; o; o = o->parent())
      if (o == desktop) return true;
    return false;
  }
  bool Deliver(QObject* receiver, QEvent* event) {
    ++m_depth;
    const bool r = QApplication::notify(receiver, event);
    --m_depth;
    return r;
  }
  int m_depth = 0;
};

// 16-bit stereo at 44.1 kHz, all zeros.
void WriteSilence(const QString& path, int seconds) {
  const quint32 bytes = quint32(seconds) * 44100 * 4;
  QByteArray h("RIFF");
  auto le32 = [&h](quint32 v) {
    for (int i = 0; i < 4; ++i) h.append(char((v >> (8 * i)) & 0xFF));
  };
  auto le16 = [&h](quint16 v) { h.append(char(v & 0xFF)).append(char(v >> 8)); };
  le32(36 + bytes);
  h.append("WAVEfmt ");
  le32(16), le16(1), le16(2), le32(44100), le32(44100 * 4), le16(4), le16(16);
  h.append("data");
  le32(bytes);
  QFile f(path);
  f.open(QIODevice::WriteOnly);
  f.write(h);
  f.write(QByteArray(qsizetype(bytes), '\0'));
}

void BM_PlayWithLyricsAndSpectrum(benchmark::State& state) {
  const bool desktop = state.range(2) == 1;
  const double seconds = qEnvironmentVariableIsSet("SV_PLAY_SECONDS")
                             ? qEnvironmentVariable("SV_PLAY_SECONDS").toDouble()
                             : 30.0;
  QTemporaryDir dir;
  QString song = dir.filePath("sung.wav");
  if (state.range(1) == 0) {
    QFile::copy(QStringLiteral(SV_TEST_DATA "/e2e/lyrics/sung.wav"), song);
    QFile::copy(QStringLiteral(SV_TEST_DATA "/e2e/lyrics/sung.lrc"), dir.filePath("sung.lrc"));
  } else {
    song = dir.filePath("minute.wav");
    WriteSilence(song, 60);
    QFile lrc(dir.filePath("minute.lrc"));
    lrc.open(QIODevice::WriteOnly);
    for (int s = 0; s < 60; s += 4)
      lrc.write(QString("[00:%1.00]line at %1 s\n").arg(s, 2, 10, QChar('0')).toUtf8());
  }
  QFile ini(dir.filePath("Setting.ini"));
  ini.open(QIODevice::WriteOnly);
  // Single-song repeat keeps the two-second song (and its lyrics) going; spectrum on.
  ini.write(QByteArray("[Setting]\nSavedVolume=5000\nLoopIndex=2\nVis=1\nKaraOK=") +
            QByteArray::number(state.range(0)) + "\n");
  if (desktop) ini.write("DesktopLyrics=1\n");
  ini.close();
  Settings settings;
  settings.Load(dir.filePath("Setting.ini"));
  frmMain w(settings);
  w.show();
  frmPlayList* page = w.PlayList()->Active();
  page->Core().AddFile(song);
  page->PopuLationFinish();
  double share = 0, uiShare = 0, paintsPerSecond = 0, desktopShare = 0, tickShare = 0;
  auto* app = static_cast<MeasuredApplication*>(qApp);
  app->tick = &w.LyricsTimer();
  int lyricWakes = 0, songWakes = 0;
  QObject::connect(&w.LyricsTimer(), &QTimer::timeout, [&] { ++lyricWakes; });
  QObject::connect(&w.SongTimer(), &QTimer::timeout, [&] { ++songWakes; });
  double elapsed = 0;
  for (auto _ : state) {
    page->PlayRow(0);
    app->desktop = w.DesktopLyricsWindow();
    app->desktopSeconds = app->tickSeconds = 0;
    const int paints0 = w.DesktopLyricsWindow() ? w.DesktopLyricsWindow()->Paints() : 0;
    QElapsedTimer t;
    t.start();
    const double cpu0 = CpuSeconds(), ui0 = ThreadCpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    const double wall = t.nsecsElapsed() / 1e9;
    share = (CpuSeconds() - cpu0) / wall;
    uiShare = (ThreadCpuSeconds() - ui0) / wall;
    if (w.DesktopLyricsWindow()) paintsPerSecond = (w.DesktopLyricsWindow()->Paints() - paints0) / wall;
    desktopShare = app->desktopSeconds / wall;
    tickShare = app->tickSeconds / wall;
    elapsed += wall;
    state.SetIterationTime(wall);
  }
  state.counters["cpu_percent_of_one_core"] = share * 100;
  state.counters["ui_thread_percent_of_one_core"] = uiShare * 100;
  state.counters["desktop_lyrics_shown"] =
      w.DesktopLyricsWindow() && w.DesktopLyricsWindow()->isVisible() ? 1 : 0;
  state.counters["desktop_lyrics_paints_per_second"] = paintsPerSecond;
  state.counters["desktop_window_events_percent_of_one_core"] = desktopShare * 100;
  state.counters["lyric_ticks_percent_of_one_core"] = tickShare * 100;
  app->desktop = app->tick = nullptr;
  state.counters["lyrics_loaded"] = w.Lyrics().LrcLoaded ? 1 : 0;
  state.counters["spectrum"] = settings.Vis;
  state.counters["lyric_wakeups_per_s"] = lyricWakes / elapsed;
  state.counters["song_wakeups_per_s"] = songWakes / elapsed;
  w.ShowIdle();
  w.ExitRequested = true;
  w.close();
}
BENCHMARK(BM_PlayWithLyricsAndSpectrum)
    ->ArgsProduct({{0, 1}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  MeasuredApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
