// How soon what the player asks for is heard, through a private PulseAudio daemon's null sink:
// from the call to the first frame of the change that the sink renders, read from the sink's
// recording of songs whose every frame carries its own number (heard_ms_*; the time column is the
// same, never below 0). The player's output to a PulseAudio server, as on a desktop.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <cstdlib>

#include "../tests/audio/PulseMonitor.h"
#include "audio/AudioLibrary.h"

namespace {

using audiotest::SinkRecorder;
using Clock = SinkRecorder::Clock;
using namespace AudioLibrary;

constexpr std::int64_t kRate = 44100;
constexpr std::int64_t kSongFrames = 40 * kRate;
constexpr std::int64_t kOtherSong = 1 << 21;  // the second song's first frame number
// The first frame of a jump or a song, or one a little after it: a start from silence is what
// is timed, not whether it is exact (the test says that).
constexpr std::int64_t kStartSlack = kRate * 2 / 1000;

enum Change { Pause, Resume, Seek, SongChange, Volume };

std::int64_t FrameIn(const std::vector<std::int16_t>& s, std::int64_t i) {
  return audiotest::CodedFrame(s[std::size_t(i) * 2], s[std::size_t(i) * 2 + 1]);
}

// The first recorded frame from `from` on that `is` accepts (given it and the frame before), -1 if none.
template <typename F>
std::int64_t FirstFrom(const std::vector<std::int16_t>& s, std::int64_t from, F is) {
  for (std::int64_t i = std::max<std::int64_t>(from, 1); i < std::int64_t(s.size() / 2); ++i)
    if (is(FrameIn(s, i), FrameIn(s, i - 1))) return i;
  return -1;
}

void BM_HeardAfter(benchmark::State& state) {
  const auto change = Change(state.range(0));
  audiotest::PrivatePulseDaemon daemon;
  if (!daemon.Running()) return state.SkipWithError("no private PulseAudio daemon (or parec)");
  setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
  SinkRecorder recorder;
  const QString songs[2] = {daemon.Dir().filePath("one.wav"), daemon.Dir().filePath("two.wav")};
  if (!recorder.Recording() || !audiotest::WriteCodedSong(songs[0], int(kSongFrames), 0) ||
      !audiotest::WriteCodedSong(songs[1], int(kSongFrames), int(kOtherSong)))
    return state.SkipWithError("no recording or no songs");
  Library lib;
  lib.Init(-1, 44100);
  Handle h = lib.StreamCreateFile(songs[0]);
  int playing = 0;
  lib.ChannelPlay(h, false);
  QThread::msleep(1000);
  std::int64_t target = 5 * kRate;
  double sum = 0, worst = -1e9;
  for (auto _ : state) {
    if (change == Resume) {
      lib.ChannelPause(h);
      QThread::msleep(500);
    }
    const auto call = Clock::now();
    switch (change) {
      case Pause:
        lib.ChannelPause(h);
        break;
      case Resume:
        lib.ChannelPlay(h, false);
        break;
      case Seek:
        lib.ChannelSetPosition(h, std::uint64_t(target) * 4);
        break;
      case SongChange:
        lib.StreamFree(h);
        playing = 1 - playing;
        h = lib.StreamCreateFile(songs[playing]);
        lib.ChannelPlay(h, false);
        break;
      case Volume:
        lib.SetStreamVolume(5000);
        break;
    }
    QThread::msleep(600);
    const std::vector<std::int16_t> s = recorder.Samples();
    // A flush makes the sink rewind what it rendered ahead and had not played yet, and its
    // monitor records the rewound frames too: the change may show a little before the call.
    const std::int64_t from = recorder.FrameAt(call) - kRate / 5;
    std::int64_t heard = -1;
    switch (change) {
      case Pause:
        heard = FirstFrom(s, from, [](auto f, auto before) { return f < 0 && before >= 0; });
        break;
      case Resume:
        heard = FirstFrom(s, from, [](auto f, auto before) { return f >= 0 && before < 0; });
        break;
      case Seek:
        heard = FirstFrom(s, from, [&](auto f, auto) { return f >= target && f <= target + kStartSlack; });
        break;
      case SongChange: {
        const std::int64_t first = playing ? kOtherSong : 0;
        heard = FirstFrom(s, from, [&](auto f, auto) { return f >= first && f <= first + kStartSlack; });
        break;
      }
      // Half as loud, a frame no longer carries the number after the one before.
      case Volume:
        heard = FirstFrom(s, from, [](auto f, auto before) { return before >= 0 && f != before + 1; });
        break;
    }
    if (heard < 0) {
      lib.Free();
      return state.SkipWithError("the change never reached the sink");
    }
    const double ms = 1000 * std::chrono::duration<double>(recorder.TimeOf(heard) - call).count();
    state.SetIterationTime(std::max(0.0, ms) / 1000);
    sum += ms;
    worst = std::max(worst, ms);
    // Back to plain playing, untimed.
    if (change == Pause) lib.ChannelPlay(h, false);
    if (change == Volume) lib.SetStreamVolume(10000);
    target = target == 5 * kRate ? 15 * kRate : 5 * kRate;
    QThread::msleep(700);
  }
  state.counters["heard_ms_mean"] = sum / double(state.iterations());
  state.counters["heard_ms_worst"] = worst;
  lib.Free();
}
BENCHMARK(BM_HeardAfter)
    ->ArgName("pause_resume_seek_song_volume")
    ->DenseRange(0, 4)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
