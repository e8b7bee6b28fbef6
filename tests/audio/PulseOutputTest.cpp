// The output straight into a PulseAudio server, against a private daemon's null sink: songs whose
// every frame carries its own number show in the sink's recording which frame was heard when.
// The server holds half a second while the sound plays on, so these fail when a pause, a seek,
// a song change or the volume waits for that half second, or when the heard position forgets it.

#include <gtest/gtest.h>

#include <QProcess>

#include "PulseMonitor.h"
#include "audio/AudioLibrary.h"

using namespace AudioLibrary;
using audiotest::SinkRecorder;

namespace {

constexpr std::int64_t kRate = 44100;
// The position the player shows and the frame the sink plays agree this closely.
constexpr std::int64_t kPositionSlack = kRate * 30 / 1000;
// A change reaches the sink this soon after the call (the sound it replaces would take 500 ms).
constexpr std::int64_t kChangeSlack = kRate * 150 / 1000;

// A stretch of the recording: frames numbered on from `frame` (-1: silence).
struct Stretch {
  std::int64_t at, frame, length;
};

std::vector<Stretch> Stretches(const std::vector<std::int16_t>& s) {
  std::vector<Stretch> runs;
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const std::int64_t f = audiotest::CodedFrame(s[i], s[i + 1]);
    if (!runs.empty()) {
      Stretch& r = runs.back();
      if ((f < 0 && r.frame < 0) || (f >= 0 && r.frame >= 0 && f == r.frame + r.length)) {
        ++r.length;
        continue;
      }
    }
    runs.push_back({std::int64_t(i / 2), f, 1});
  }
  return runs;
}

// The first stretch of sound that starts at `frame` or, with frame -1, the first silence from
// recorded frame `after` on.
const Stretch* Find(const std::vector<Stretch>& runs, std::int64_t frame, std::int64_t after = 0) {
  for (const Stretch& r : runs)
    if (r.at >= after && (frame < 0 ? r.frame < 0 : r.frame == frame)) return &r;
  return nullptr;
}

std::string Describe(const std::vector<Stretch>& runs) {
  std::string out;
  for (const Stretch& r : runs)
    out +=
        " [" + std::to_string(r.at) + ": " + std::to_string(r.frame) + " x" + std::to_string(r.length) + "]";
  return out;
}

std::int64_t HeardFrame(Library& lib, Handle h) { return std::int64_t(lib.ChannelGetPosition(h) / 4); }

bool SinkInputCorked() {
  QProcess pactl;
  pactl.start("pactl", {"list", "sink-inputs"});
  pactl.waitForFinished(5000);
  return pactl.readAllStandardOutput().contains("Corked: yes");
}

class PulseOutputSink : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!daemon.Running()) GTEST_SKIP() << "no private PulseAudio daemon (or parec) could start";
    saved = qgetenv("SDL_AUDIODRIVER");
    qunsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(lib.Init(-1, 44100));
    ASSERT_TRUE(lib.OpenDevice());
    if (!recorder.Recording()) GTEST_SKIP() << "the null sink could not be recorded";
  }
  void TearDown() override {
    lib.Free();
    if (daemon.Running()) qputenv("SDL_AUDIODRIVER", saved);
  }
  QString Song(const char* name, int seconds, int firstCode) {
    const QString path = daemon.Dir().filePath(name);
    EXPECT_TRUE(audiotest::WriteCodedSong(path, seconds * int(kRate), firstCode));
    return path;
  }

  audiotest::PrivatePulseDaemon daemon;
  Library lib;
  QByteArray saved;
  SinkRecorder recorder;
};

}  // namespace

TEST_F(PulseOutputSink, PauseResumeAndSeekAreHeardAtOnceWhereThePositionSays) {
  const Handle h = lib.StreamCreateFile(Song("coded.wav", 20, 0));
  ASSERT_TRUE(lib.ChannelPlay(h, false));
  QThread::msleep(800);
  const std::int64_t pausedAt = HeardFrame(lib, h);
  const auto pauseCall = SinkRecorder::Clock::now();
  ASSERT_TRUE(lib.ChannelPause(h));
  // The sound went on for the moment the call took; from then on the position stands still.
  const std::int64_t stoppedAt = HeardFrame(lib, h);
  EXPECT_NEAR(stoppedAt, pausedAt, kPositionSlack);
  QThread::msleep(1300);
  EXPECT_EQ(HeardFrame(lib, h), stoppedAt);
  EXPECT_TRUE(SinkInputCorked());  // a player paused a while leaves the server alone
  ASSERT_TRUE(lib.ChannelPlay(h, false));
  QThread::msleep(600);
  const std::int64_t target = 10 * kRate;
  const auto seekCall = SinkRecorder::Clock::now();
  ASSERT_TRUE(lib.ChannelSetPosition(h, std::uint64_t(target) * 4));
  QThread::msleep(700);
  const std::int64_t shown = HeardFrame(lib, h);
  const auto shownAt = SinkRecorder::Clock::now();
  QThread::msleep(200);

  const std::vector<std::int16_t> samples = recorder.Samples();
  const std::vector<Stretch> runs = Stretches(samples);
  SCOPED_TRACE(Describe(runs));
  const Stretch* first = Find(runs, 0);
  ASSERT_NE(first, nullptr);
  // The pause: the sound stops where the position stood, right after the call.
  const std::int64_t lastHeard = first->frame + first->length - 1;
  EXPECT_NEAR(lastHeard, pausedAt, kPositionSlack);
  EXPECT_LE(first->at + first->length, recorder.FrameAt(pauseCall) + kChangeSlack);
  // The resume goes on from there, nothing skipped or played twice beyond a few milliseconds.
  const Stretch* gap = Find(runs, -1, first->at + first->length);
  ASSERT_NE(gap, nullptr);
  ASSERT_LT(std::size_t(&*gap - runs.data()) + 1, runs.size());
  const Stretch& resumed = *(gap + 1);
  EXPECT_NEAR(resumed.frame, lastHeard + 1, kPositionSlack);
  // The seek: the very frame asked for, right after the call.
  const Stretch* sought = Find(runs, target);
  ASSERT_NE(sought, nullptr);
  EXPECT_LE(sought->at, recorder.FrameAt(seekCall) + kChangeSlack);
  EXPECT_EQ(resumed.at + resumed.length, sought->at);  // the sound went on until the seek
  // What the position says is what the sink plays.
  const std::int64_t index = recorder.FrameAt(shownAt);
  ASSERT_LT(std::size_t(index) * 2 + 1, samples.size());
  EXPECT_NEAR(shown,
              audiotest::CodedFrame(samples[std::size_t(index) * 2], samples[std::size_t(index) * 2 + 1]),
              kPositionSlack);
}

TEST_F(PulseOutputSink, ASongChangeIsHeardAtOnceAndAHandOverStaysExact) {
  constexpr int kSecond = 1 << 20, kThird = 2 << 20;  // the songs' first frame numbers
  const Handle one = lib.StreamCreateFile(Song("one.wav", 3, 0));
  ASSERT_TRUE(lib.ChannelPlay(one, false));
  QThread::msleep(600);
  const std::int64_t changedAt = HeardFrame(lib, one);
  const auto changeCall = SinkRecorder::Clock::now();
  lib.StreamFree(one);
  const Handle two = lib.StreamCreateFile(Song("two.wav", 2, kSecond));
  ASSERT_TRUE(lib.ChannelPlay(two, false));
  const Handle three = lib.StreamCreateFile(Song("three.wav", 1, kThird));
  ASSERT_TRUE(lib.ChannelSetNext(two, three));
  QThread::msleep(3400);

  const std::vector<Stretch> runs = Stretches(recorder.Samples());
  SCOPED_TRACE(Describe(runs));
  const Stretch* first = Find(runs, 0);
  const Stretch* second = Find(runs, kSecond);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NEAR(first->frame + first->length - 1, changedAt, kPositionSlack);
  EXPECT_LE(second->at, recorder.FrameAt(changeCall) + kChangeSlack);
  // The second song plays whole and the third follows on its last frame, without a gap.
  EXPECT_EQ(second->length, 2 * kRate);
  const Stretch* third = Find(runs, kThird);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(third->at, second->at + second->length);
  EXPECT_EQ(third->length, kRate);
}

// The volume is applied to what the server already holds: heard within a moment, the sound going
// on where it was (at half volume a frame carries half its number).
TEST_F(PulseOutputSink, AVolumeChangeIsHeardWithinAMomentWhereTheSoundWas) {
  const Handle h = lib.StreamCreateFile(Song("coded.wav", 5, 0));
  ASSERT_TRUE(lib.ChannelPlay(h, false));
  QThread::msleep(700);
  const auto call = SinkRecorder::Clock::now();
  lib.SetStreamVolume(5000);
  QThread::msleep(400);
  lib.SetStreamVolume(10000);

  const std::vector<std::int16_t> samples = recorder.Samples();
  const std::vector<Stretch> runs = Stretches(samples);
  SCOPED_TRACE(Describe(runs));
  const Stretch* loud = Find(runs, 0);
  ASSERT_NE(loud, nullptr);
  const std::int64_t end = loud->at + loud->length;
  EXPECT_LE(end, recorder.FrameAt(call) + kChangeSlack);
  for (std::int64_t k : {0, 100, 1000}) {
    const std::size_t i = std::size_t(end + k) * 2;
    ASSERT_LT(i + 1, samples.size());
    const std::int64_t half =
        audiotest::CodedFrame(std::int16_t(2 * samples[i]), std::int16_t(2 * samples[i + 1]));
    EXPECT_NEAR(half, loud->frame + loud->length + k, kPositionSlack) << k;
  }
}
