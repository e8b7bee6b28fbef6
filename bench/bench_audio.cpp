// Rendering speed of the audio library against mpg123 itself, with and without a ten-band
// equaliser, the CPU cost of playing through the dummy device with the spectrum read every 30 ms
// as the seek bar does, and the cost of song changes with and without the next song prepared.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "audio/ModBass.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Material {
  QTemporaryDir dir;
  QString mp3;
  bool ok = false;
  Material() {
    mp3 = dir.filePath("sixty.mp3");
    const QString wav = dir.filePath("src.wav");
    // Music-like content: two sweeps over pink noise, 60 s, 44.1 kHz stereo, 192 kbit/s.
    const QString cmd = QStringLiteral(
                            "sox -n -r 44100 -b 16 -c 2 '%1' synth 60 sine 100-8000 pinknoise vol 0.4 && "
                            "ffmpeg -hide_banner -loglevel error -y -i '%1' -c:a libmp3lame -b:a 192k '%2'")
                            .arg(wav, mp3);
    ok = dir.isValid() && std::system(cmd.toLocal8Bit().constData()) == 0 && QFile::exists(mp3);
  }
};

Material& Mp3() {
  static Material m;
  return m;
}

// What `sonvale-cli render` does: decode everything through the stream chain into a WAV file.
double RenderToWav(AudioLibrary::Library& lib, const QString& in, const QString& out, int bands) {
  const auto t0 = Clock::now();
  const AudioLibrary::Handle h = lib.StreamCreateFile(in);
  if (!h) return -1;
  static const float kCentres[] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  for (int b = 0; b < bands; ++b)
    lib.FXSetParameters(lib.ChannelSetFX(h), {kCentres[b], 12, b % 2 ? -6.0f : 4.0f});
  QFile f(out);
  if (!f.open(QIODevice::WriteOnly)) return -1;
  f.write(QByteArray(44, '\0'));  // header size; its content does not change the cost
  std::vector<std::int16_t> block(2 * 8192);
  for (int got; (got = lib.ChannelRender(h, block.data(), 8192)) > 0;)
    f.write(reinterpret_cast<const char*>(block.data()), qint64(got) * 4);
  f.close();
  lib.StreamFree(h);
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

double Mpg123ToWav(const QString& in, const QString& out) {
  const auto t0 = Clock::now();
  const QString cmd = QStringLiteral("mpg123 -q -w '%1' '%2'").arg(out, in);
  if (std::system(cmd.toLocal8Bit().constData()) != 0) return -1;
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Each iteration times our render and `mpg123 -w` of the same file back to back.
void BM_RenderVsMpg123(benchmark::State& state) {
  AudioLibrary::Library lib;
  Material& m = Mp3();
  if (!m.ok || !lib.Init(0, 44100)) return state.SkipWithError("no material");
  double ours = 0, theirs = 0;
  for (auto _ : state) {
    const double a = RenderToWav(lib, m.mp3, m.dir.filePath("ours.wav"), 0);
    const double b = Mpg123ToWav(m.mp3, m.dir.filePath("theirs.wav"));
    if (a < 0 || b < 0) return state.SkipWithError("render failed");
    ours += a;
    theirs += b;
    state.SetIterationTime(a);
  }
  state.counters["mpg123_s"] = theirs / double(state.iterations());
  state.counters["ratio_to_mpg123"] = ours / theirs;
  lib.Free();
}
BENCHMARK(BM_RenderVsMpg123)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RenderTenBandEq(benchmark::State& state) {
  AudioLibrary::Library lib;
  Material& m = Mp3();
  if (!m.ok || !lib.Init(0, 44100)) return state.SkipWithError("no material");
  double total = 0;
  for (auto _ : state) {
    const double a = RenderToWav(lib, m.mp3, m.dir.filePath("eq.wav"), 10);
    if (a < 0) return state.SkipWithError("render failed");
    total += a;
    state.SetIterationTime(a);
  }
  state.counters["x_realtime"] = 60.0 * double(state.iterations()) / total;
  lib.Free();
}
BENCHMARK(BM_RenderTenBandEq)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         1e-6 * double(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

// 20 s of playback through SDL's dummy driver (real time), reading the spectrum every 30 ms.
void BM_PlayDummyWithSpectrum(benchmark::State& state) {
  AudioLibrary::Library lib;
  Material& m = Mp3();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!m.ok || !lib.Init(-1, 44100)) return state.SkipWithError("no device");
  double cpu = 0, wall = 0;
  for (auto _ : state) {
    const AudioLibrary::Handle h = lib.StreamCreateFile(m.mp3);
    const double c0 = CpuSeconds();
    const auto t0 = Clock::now();
    lib.ChannelPlay(h, false);
    float fft[2048];
    for (auto next = t0; Clock::now() - t0 < std::chrono::seconds(20);) {
      next += std::chrono::milliseconds(30);
      std::this_thread::sleep_until(next);
      lib.ChannelGetFFT4096(h, fft);
      benchmark::DoNotOptimize(fft[10]);
    }
    cpu += CpuSeconds() - c0;
    const double w = std::chrono::duration<double>(Clock::now() - t0).count();
    wall += w;
    lib.StreamFree(h);
    state.SetIterationTime(w);
  }
  state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
  lib.Free();
}
BENCHMARK(BM_PlayDummyWithSpectrum)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

// Four 5 s MP3s cut from one 20 s recording, for the song changes.
struct Album {
  QTemporaryDir dir;
  QStringList songs;
  bool ok = false;
  Album() {
    const QString wav = dir.filePath("src.wav");
    QString cmd =
        QStringLiteral("sox -n -r 44100 -b 16 -c 2 '%1' synth 20 sine 100-8000 pinknoise vol 0.4").arg(wav);
    for (int i = 0; i < 4; ++i) {
      songs << dir.filePath(QStringLiteral("%1.mp3").arg(i));
      cmd +=
          QStringLiteral(
              " && ffmpeg -hide_banner -loglevel error -y -ss %1 -t 5 -i '%2' -c:a libmp3lame -b:a 192k '%3'")
              .arg(i * 5)
              .arg(wav, songs.back());
    }
    ok = dir.isValid() && std::system(cmd.toLocal8Bit().constData()) == 0;
  }
};

// The album played through SDL's dummy driver (real time) with the playback clock's work done
// every 30 ms on this thread, as the window does: range(0) 1 prepares each next song ahead and
// adopts it as it takes over, 0 opens each song when the one before has ended. Counters: the
// slowest clock step (the window thread's share of a change) and the CPU of the whole process.
void BM_SongChanges(benchmark::State& state) {
  AudioSession session;
  AudioLibrary::Library& lib = session.Library();
  static Album album;
  const bool gapless = state.range(0) != 0;
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!album.ok || !lib.Init(-1, 44100)) return state.SkipWithError("no material");
  double cpu = 0, wall = 0, slowest = 0;
  for (auto _ : state) {
    const double c0 = CpuSeconds();
    const auto t0 = Clock::now();
    int playing = 0;
    ModBass::PlayFile(session, album.songs[0], 0, 0);
    for (auto next = t0; session.CurrentStream != 0;) {
      next += std::chrono::milliseconds(30);
      std::this_thread::sleep_until(next);
      const auto s0 = Clock::now();
      const AudioLibrary::Handle h = session.CurrentStream;
      benchmark::DoNotOptimize(ModBass::PositionSeconds(lib, h));
      const bool more = playing + 1 < album.songs.size();
      if (gapless && more && ModBass::LengthSeconds(lib, h) - ModBass::PositionSeconds(lib, h) <= 5.0)
        session.Following().Want(h, {album.songs[playing + 1], 0, 0});
      if (lib.ChannelIsActive(h) == AudioLibrary::Stopped) {
        if (more)
          ModBass::PlayFile(session, album.songs[++playing], 0, 0);
        else
          ModBass::FreeCurrent(session);
      }
      slowest = std::max(slowest, std::chrono::duration<double>(Clock::now() - s0).count());
    }
    cpu += CpuSeconds() - c0;
    const double w = std::chrono::duration<double>(Clock::now() - t0).count();
    wall += w;
    state.SetIterationTime(w);
  }
  state.counters["cpu_percent_of_core"] = 100.0 * cpu / wall;
  state.counters["slowest_step_ms"] = 1000.0 * slowest;
  lib.Free();
}
BENCHMARK(BM_SongChanges)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
