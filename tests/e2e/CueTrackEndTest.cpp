// A CUE track ends at its own last sample whatever follows it (itself again, another song), and
// a track that runs to its file's end starts at its own index: what the device played, captured
// through SDL's disk driver, is the track's samples and nothing of its neighbours.

#include <cmath>
#include <numbers>

#include "PlayerSupport.h"
#include "audio/AudioTestSupport.h"
#include "audio/DiskCapture.h"
#include "info/ModSongInfo.h"

using namespace e2e;

namespace {

// 441 Hz repeats every 100 samples and a CD frame is 588: a track of 25 frames (14700 samples)
// played again and again, or followed by more of the same sine, is one unbroken sine.
constexpr int kTrack = 14700;

double Sine(int n) { return 0.5 * std::sin(2 * std::numbers::pi * 441.0 * n / 44100.0); }
double Other(int n) { return 0.5 * std::sin(2 * std::numbers::pi * 1000.0 * n / 44100.0); }

// The capture holds exactly `samples` of the 441 Hz sine, with silence before and after only.
void ExpectOnlyTheSine(const std::vector<int>& out, int samples) {
  const audiotest::Joint j = audiotest::CompareSine(out, audiotest::SineSamples(441, 0.5, samples), {}, 0);
  ASSERT_GE(j.start, 0) << "no sound captured";
  EXPECT_LE(j.maxError, 1);
  EXPECT_LE(j.longestSilence, 2);
  const auto after = out.begin() + std::min<std::ptrdiff_t>(j.start + samples, std::ptrdiff_t(out.size()));
  const std::ptrdiff_t loud = std::find_if(after, out.end(), [](int v) { return v != 0; }) - out.begin();
  EXPECT_EQ(loud, std::ptrdiff_t(out.size()))
      << "sound " << loud - j.start - samples << " samples after the sine";
}

class CueTrackEnd : public Player {
 protected:
  // An image of three 25-frame tracks: the sine, then two of another tone; and a song that goes
  // on with the sine.
  void WriteImage(int loopIndex) {
    ASSERT_TRUE(audiotest::WriteWav(root + "/end/image.wav", 44100, 1, 3 * kTrack,
                                    [](int n, int) { return n < kTrack ? Sine(n) : Other(n); }));
    ASSERT_TRUE(
        audiotest::WriteWav(root + "/end/other.wav", 44100, 1, 44100, [](int n, int) { return Sine(n); }));
    Write("/end/image.cue",
          "FILE \"image.wav\" WAVE\r\n TRACK 01 AUDIO\r\n  INDEX 01 00:00:00\r\n"
          " TRACK 02 AUDIO\r\n  INDEX 01 00:00:25\r\n TRACK 03 AUDIO\r\n  INDEX 01 00:00:50\r\n");
    WriteSettings(loopIndex);
  }
  void Write(const QString& name, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(root + name).path());
    QFile f(root + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  void WriteSettings(int loopIndex) {
    Write("/Setting.ini",
          "[Setting]\r\nSavedVolume=10000\r\nLoopIndex=" + QByteArray::number(loopIndex) + "\r\n");
    settings.Load(root + "/Setting.ini");
  }
};

}  // namespace

TEST_F(CueTrackEnd, RepeatedAloneEachPassIsExactlyTheTrack) {
  QDir().mkpath(root + "/end");
  WriteImage(2);
  audiotest::DiskCapture capture(93);
  auto w = Start();
  DropFiles(Rows(*w), {root + "/end/image.cue"});
  ASSERT_EQ(Page(*w)->List().ListCount(), 3);
  DoubleClick(Rows(*w), RowPoint(*w, 0));
  ASSERT_TRUE(w->PlayingCue());
  const AudioLibrary::Handle stream = w->audio().CurrentStream;
  QTest::qWait(1100);  // three times round and more
  EXPECT_EQ(w->audio().CurrentStream, stream);
  EXPECT_EQ(Playing(*w), 0);
  // No loop from here: the pass that plays is the last, and it stops at the track's end.
  w->SetPlayMode(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->audio().CurrentStream == 0; }, 3000));
  Exit(w);
  const std::vector<int> out = capture.Left();
  const auto first = std::find_if(out.begin(), out.end(), [](int v) { return v != 0; });
  const auto last = std::find_if(out.rbegin(), out.rend(), [](int v) { return v != 0; });
  ASSERT_NE(first, out.end());
  const std::ptrdiff_t heard = (out.rend() - last) - (first - out.begin());
  const int passes = int(std::lround(double(heard) / kTrack));
  EXPECT_GE(passes, 3);
  EXPECT_NEAR(double(heard), double(passes) * kTrack, 2.0);  // a sine sample may round to 0
  ExpectOnlyTheSine(out, passes * kTrack);
}

TEST_F(CueTrackEnd, FollowedByAnotherSongItEndsAtItsLastSample) {
  QDir().mkpath(root + "/end");
  WriteImage(3);
  audiotest::DiskCapture capture(93);
  auto w = Start();
  DropFiles(Rows(*w), {root + "/end/image.cue"});
  DropFiles(Rows(*w), {root + "/end/other.wav"});
  ASSERT_EQ(Page(*w)->List().ListCount(), 4);
  DoubleClick(Rows(*w), RowPoint(*w, 0));
  // What a search or the row tool's next song gives: not the next track of the image.
  Page(*w)->List().followingByIndex(3);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == 3; }, 3000));
  EXPECT_FALSE(w->PlayingCue());
  w->SetPlayMode(1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->audio().CurrentStream == 0; }, 3000));
  Exit(w);
  ExpectOnlyTheSine(capture.Left(), kTrack + 44100);
}

TEST_F(CueTrackEnd, TrackToItsFileEndStartsAtItsIndex) {
  // Track 02 starts 1 s into a.wav and runs to its end; track 03 is b.wav.
  QDir().mkpath(root + "/end");
  ASSERT_TRUE(audiotest::WriteWav(root + "/end/a.wav", 44100, 1, 3 * 44100,
                                  [](int n, int) { return n < 44100 ? Other(n) : Sine(n); }));
  ASSERT_TRUE(audiotest::WriteWav(root + "/end/b.wav", 44100, 1, 44100, [](int n, int) { return Other(n); }));
  Write("/end/ab.cue",
        "FILE a.wav WAVE\r\nTRACK 01 AUDIO\r\nINDEX 01 00:00:00\r\nTRACK 02 AUDIO\r\nINDEX 01 00:01:00\r\n"
        "FILE b.wav WAVE\r\nTRACK 03 AUDIO\r\nINDEX 01 00:00:00\r\n");
  WriteSettings(1);
  audiotest::DiskCapture capture(93);
  auto w = Start();
  DropFiles(Rows(*w), {root + "/end/ab.cue"});
  ASSERT_EQ(Page(*w)->List().ListCount(), 3);
  DoubleClick(Rows(*w), RowPoint(*w, 1));
  ASSERT_TRUE(w->PlayingCue());
  EXPECT_EQ(w->audio().SegmentStart, 176400u);
  EXPECT_DOUBLE_EQ(w->SeekBar()->MAX(), 2.0);
  EXPECT_LT(w->SeekBar()->Value(), 0.5);  // counted from the track's start
  EXPECT_EQ(ModSongInfo::LengthText(*Page(*w)->List().ArrItem(1)), "0:02");
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->audio().CurrentStream == 0; }, 4000));
  Exit(w);
  ExpectOnlyTheSine(capture.Left(), 2 * 44100);
}
