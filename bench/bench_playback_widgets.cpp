// The cost of playing: the real main window, visible, playing a song with lyrics on screen and
// the spectrum on the seek bar, for SV_PLAY_SECONDS (default 30) of wall time. Reports the
// process's CPU time over that span as a share of one core (every thread counted: the output
// thread and decoding included), and the wake-ups a second of the lyric tick and the song tick.
// Args: karaoke mode off (0) or on (1); the two-second sung song with a line every half second
// (0), or a minute of silence with a line every four seconds, as most songs have them (1).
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
  ini.close();
  Settings settings;
  settings.Load(dir.filePath("Setting.ini"));
  frmMain w(settings);
  w.show();
  frmPlayList* page = w.PlayList()->Active();
  page->Core().AddFile(song);
  page->PopuLationFinish();
  double share = 0;
  int lyricWakes = 0, songWakes = 0;
  QObject::connect(&w.LyricsTimer(), &QTimer::timeout, [&] { ++lyricWakes; });
  QObject::connect(&w.SongTimer(), &QTimer::timeout, [&] { ++songWakes; });
  double elapsed = 0;
  for (auto _ : state) {
    page->PlayRow(0);
    QElapsedTimer t;
    t.start();
    const double cpu0 = CpuSeconds();
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    share = (CpuSeconds() - cpu0) / (t.nsecsElapsed() / 1e9);
    elapsed += t.nsecsElapsed() / 1e9;
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
  }
  state.counters["cpu_percent_of_one_core"] = share * 100;
  state.counters["lyrics_loaded"] = modLrc::LrcLoaded ? 1 : 0;
  state.counters["spectrum"] = settings.Vis;
  state.counters["lyric_wakeups_per_s"] = lyricWakes / elapsed;
  state.counters["song_wakeups_per_s"] = songWakes / elapsed;
  w.ShowIdle();
  w.ExitRequested = true;
  w.close();
}
BENCHMARK(BM_PlayWithLyricsAndSpectrum)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->UseManualTime()
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
