// Song changes without a gap, captured exactly through SDL's disk driver: a sine cut into two
// files plays back as the uncut sine, in every format, and a CUE image plays on into its next
// track in the same stream.

#include <gtest/gtest.h>

#include <QThread>

#include "AudioTestSupport.h"
#include "DiskCapture.h"
#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "audio/ModBass.h"
#include "audio/NextStream.h"
#include "audio/PluginHost.h"
#include "platform/ModSetting.h"

using namespace AudioLibrary;
using audiotest::DiskCapture;

namespace {

constexpr int kTotal = 17640, kCut = 8821;  // the fixtures' sine, cut at an odd sample

bool WaitUntil(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 5) {
    if (done()) return true;
    QThread::msleep(5);
  }
  return done();
}

struct Case {
  const char* ext;
  int tolerance;  // the codec's own error against the uncut sine, in 16-bit steps
  int edge;       // samples at the sine's very start and end that a lossy codec shapes
  int lengthSlack = 0;
  // The fixtures' names are gapless/<stem>a.<ext> and gapless/<stem>b.<ext>, cut at `cut`.
  const char* stem = "";
  int cut = kCut;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.stem << c.ext; }

class GaplessFormats : public ::testing::TestWithParam<Case> {
 protected:
  AudioLibrary::Library lib;
  static void SetUpTestSuite() {
    PluginHost::Load(QStringLiteral(SV_PLUGIN_DIR "/flac.dll"));
    PluginHost::Load(QStringLiteral(SV_PLUGIN_DIR "/ffmpeg.dll"));
  }
};

}  // namespace

TEST_P(GaplessFormats, TwoPartsPlayAsTheUncutSine) {
  const Case c = GetParam();
  QTemporaryDir dir;
  const QString stem = QStringLiteral("gapless/") + c.stem;
  QString a = audiotest::Fixture("") + stem + "a." + c.ext, b = audiotest::Fixture("") + stem + "b." + c.ext;
  if (QString(c.ext) == "wav") {
    a = dir.filePath("a.wav");
    b = dir.filePath("b.wav");
    auto sine = [](int n) { return 0.5 * std::sin(2 * std::numbers::pi * 1000.0 * n / 44100.0); };
    ASSERT_TRUE(audiotest::WriteWav(a, 44100, 1, kCut, [&](int i, int) { return sine(i); }));
    ASSERT_TRUE(audiotest::WriteWav(b, 44100, 1, kTotal - kCut, [&](int i, int) { return sine(kCut + i); }));
  }
  // What each part gives decoded on its own, one after the other: the capture must hold exactly
  // this, so that a gap or an overlap of even one sample shows whatever the codec's own error.
  std::vector<int> parts;
  {
    ASSERT_TRUE(lib.Init(0, 44100));
    for (const QString& part : {a, b}) {
      const Handle h = lib.StreamCreateFile(part);
      const std::vector<std::int16_t> s = audiotest::RenderAll(lib, h);
      for (std::size_t i = 0; i < s.size(); i += 2) parts.push_back(s[i]);
      lib.StreamFree(h);
    }
    lib.Free();
  }
  DiskCapture capture;
  ASSERT_TRUE(lib.Init(-1, 44100));
  const Handle first = lib.StreamCreateFile(a), second = lib.StreamCreateFile(b);
  ASSERT_NE(first, 0u);
  ASSERT_NE(second, 0u);
  // Opus and AAC in MP4 hold their sound at their own grid: a part may come out a sample long
  // or short of the cut.
  EXPECT_NEAR(double(lib.ChannelGetLength(first) / 4), c.cut, c.lengthSlack);
  EXPECT_NEAR(double(lib.ChannelGetLength(second) / 4), kTotal - c.cut, c.lengthSlack);
  ASSERT_TRUE(lib.ChannelSetNext(first, second));
  ASSERT_TRUE(lib.ChannelPlay(first, false));
  ASSERT_TRUE(WaitUntil([&] { return lib.ChannelIsActive(second) == Playing; }, 5000));
  // The follower reports its own position from its first sample on.
  EXPECT_LT(lib.ChannelGetPosition(second), ChannelSeconds2Bytes(second, 0.3));
  ASSERT_TRUE(WaitUntil([&] { return lib.ChannelIsActive(second) == Stopped; }, 5000));
  EXPECT_EQ(lib.ChannelIsActive(first), Stopped);
  lib.Free();

  const std::vector<int> out = capture.Left();
  const audiotest::Joint j =
      audiotest::CompareSine(out, audiotest::SineSamples(1000, 0.5, kTotal), {c.cut}, c.edge);
  ASSERT_GE(j.start, 0) << "no sound captured";
  // The parts, sample for sample, start where the sine was found (give or take the codec's own
  // start), and nothing but silence after them.
  const auto at = std::search(out.begin() + std::max<std::ptrdiff_t>(0, j.start - 2048), out.end(),
                              parts.begin(), parts.end());
  ASSERT_NE(at, out.end()) << "the captured output is not the two parts back to back";
  EXPECT_LE(std::abs((at - out.begin()) - j.start), 2);
  EXPECT_TRUE(std::all_of(at + std::ptrdiff_t(parts.size()), out.end(), [](int v) { return v == 0; }));
  RecordProperty("max_error_at_joint", j.maxErrorAtJoints);
  EXPECT_LE(j.maxError, c.tolerance);
  EXPECT_LE(j.maxErrorAtJoints, c.tolerance);
  EXPECT_LE(j.longestSilence, 2);  // the sine itself is within 2 of zero for one sample at most
}

INSTANTIATE_TEST_SUITE_P(Formats, GaplessFormats,
                         ::testing::Values(Case{"wav", 1, 0}, Case{"flac", 1, 0}, Case{"mp3", 1200, 1200},
                                           Case{"ogg", 1200, 1200}, Case{"opus", 3500, 1200, 1},
                                           Case{"m4a", 3500, 1200, 1},
                                           // FFmpeg's AAC encoder: an edit list in milliseconds
                                           // over an exact sample table, without iTunSMPB.
                                           Case{"m4a", 4500, 1200, 0, "odd-", 8840}),
                         [](const auto& info) {
                           std::string name = std::string(info.param.stem) + info.param.ext;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

namespace {

// The player's engine over the disk driver, with the uncut sine as a CUE image and its two parts
// as whole files.
class GaplessEngine : public ::testing::Test {
 protected:
  AudioSession session;
  void SetUp() override {
    auto sine = [](int n) { return 0.5 * std::sin(2 * std::numbers::pi * 1000.0 * n / 44100.0); };
    image = dir.filePath("image.wav");
    a = dir.filePath("a.wav");
    b = dir.filePath("b.wav");
    ASSERT_TRUE(audiotest::WriteWav(image, 44100, 1, kTotal, [&](int i, int) { return sine(i); }));
    ASSERT_TRUE(audiotest::WriteWav(a, 44100, 1, kCut, [&](int i, int) { return sine(i); }));
    ASSERT_TRUE(audiotest::WriteWav(b, 44100, 1, kTotal - kCut, [&](int i, int) { return sine(kCut + i); }));
    session.Hooks.setSeekMax = [this](double s) { seekMax = s; };
    session.Hooks.loadLyrics = [this](const QString& p, const QString&) { lyrics = p; };
    ASSERT_TRUE(session.Library().Init(-1, 44100));
  }
  void TearDown() override {
    ModBass::FreeCurrent(session);
    session.Hooks = {};
    session.Library().Free();
  }
  // The capture compared with the uncut sine; the device must be closed first.
  audiotest::Joint Captured() {
    ModBass::FreeCurrent(session);
    session.Library().Free();
    return audiotest::CompareSine(capture.Left(), audiotest::SineSamples(1000, 0.5, kTotal), {kCut}, 0);
  }

  QTemporaryDir dir;
  QString image, a, b;
  DiskCapture capture;
  double seekMax = 0;
  QString lyrics;
};

}  // namespace

TEST_F(GaplessEngine, PreparedSongIsAdoptedWhileItPlays) {
  ModBass::PlayFile(session, a, 0, 0);
  const Handle first = session.CurrentStream;
  ASSERT_NE(first, 0u);
  // As the playback clock does near the end: the following song is wanted on every tick.
  const NextStream::Key next{b, 0, 0};
  ASSERT_TRUE(WaitUntil(
      [&] {
        session.Following().Want(first, next);
        return session.Library().ChannelIsActive(first) == Stopped;
      },
      5000));
  const Handle prepared = session.Following().Handle();
  ASSERT_NE(prepared, 0u);
  EXPECT_EQ(session.Library().ChannelIsActive(prepared), Playing);
  ModBass::PlayFile(session, b, 0, 0);
  EXPECT_EQ(session.CurrentStream, prepared);                     // not opened again
  EXPECT_EQ(session.Library().StreamFileName(first), QString());  // the ended one is freed
  EXPECT_NEAR(seekMax, (kTotal - kCut) / 44100.0, 1e-6);
  EXPECT_EQ(lyrics, dir.filePath("b.lrc"));
  ASSERT_TRUE(WaitUntil([&] { return session.Library().ChannelIsActive(prepared) == Stopped; }, 5000));
  const audiotest::Joint j = Captured();
  ASSERT_GE(j.start, 0);
  EXPECT_LE(j.maxError, 1);
  EXPECT_LE(j.longestSilence, 2);
}

TEST_F(GaplessEngine, NextCueTrackPlaysOnInTheSameStream) {
  const std::uint32_t cut = kCut * 4, end = kTotal * 4;
  ModBass::PlayFile(session, image, 0, cut);
  const Handle stream = session.CurrentStream;
  ASSERT_NE(stream, 0u);
  // The clock's end of a track: one tick before its last byte.
  ASSERT_TRUE(WaitUntil(
      [&] { return ModBass::PositionSeconds(session.Library(), stream) > kCut / 44100.0 - 0.03; }, 5000));
  ModBass::PlayFile(session, image, cut, end);
  EXPECT_EQ(session.CurrentStream, stream);
  EXPECT_EQ(session.SegmentStart, cut);
  EXPECT_NEAR(seekMax, (kTotal - kCut) / 44100.0, 1e-6);
  ASSERT_TRUE(WaitUntil([&] { return session.Library().ChannelIsActive(stream) == Stopped; }, 5000));
  const audiotest::Joint j = Captured();
  ASSERT_GE(j.start, 0);
  EXPECT_LE(j.maxError, 1);
  EXPECT_LE(j.longestSilence, 2);

  // Away from the joint the same call is a jump, as before.
  ASSERT_TRUE(session.Library().Init(0, 44100));
  ModBass::PlayFile(session, image, 0, cut);
  const Handle again = session.CurrentStream;
  ModBass::PlayFile(session, image, cut, end);
  EXPECT_NE(session.CurrentStream, again);
}

TEST_F(GaplessEngine, AnotherChoiceOrAFailedOpenDropsThePreparedSong) {
  ModBass::PlayFile(session, a, 0, 0);
  const Handle first = session.CurrentStream;
  session.Following().Want(first, {b, 0, 0});
  ASSERT_TRUE(WaitUntil([this] { return session.Following().Handle() != 0; }, 5000));
  const Handle prepared = session.Following().Handle();
  // The user picks another song before the end: the prepared one never plays.
  ModBass::PlayFile(session, image, 0, 0);
  EXPECT_NE(session.CurrentStream, prepared);
  EXPECT_EQ(session.Library().StreamFileName(prepared), QString());
  EXPECT_EQ(session.Following().Handle(), 0u);

  // A file that does not decode is not queued; starting it then fails as any failed start does.
  QFile junk(dir.filePath("junk.mp3"));
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(4096, 'x'));
  junk.close();
  session.Following().Want(session.CurrentStream, {junk.fileName(), 0, 0});
  ASSERT_TRUE(WaitUntil([this] { return session.Following().OpenFailed(); }, 5000));
  ModBass::PlayFile(session, junk.fileName(), 0, 0);
  EXPECT_EQ(session.CurrentStream, 0u);
}

TEST_F(GaplessEngine, SingleSongRepeatLoopsTheStreamWithoutAGap) {
  // 441 Hz repeats every 100 samples, so a song of 10000 played again and again is one sine.
  const QString loop = dir.filePath("loop.wav");
  ASSERT_TRUE(audiotest::WriteWav(loop, 44100, 1, 10000, [](int i, int) {
    return 0.5 * std::sin(2 * std::numbers::pi * 441.0 * i / 44100.0);
  }));
  ModBass::PlayFile(session, loop, 0, 0);
  const Handle h = session.CurrentStream;
  ASSERT_TRUE(session.Library().ChannelSetLoop(h, true));
  // Three times round: the stream stays the same and never reports an end.
  std::uint64_t last = 0;
  int wraps = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const std::uint64_t pos = session.Library().ChannelGetPosition(h);
        if (pos < last) ++wraps;
        last = pos;
        EXPECT_EQ(session.Library().ChannelIsActive(h), Playing);
        return wraps >= 3;
      },
      5000));
  session.Library().ChannelSetLoop(h, false);
  ASSERT_TRUE(WaitUntil([&] { return session.Library().ChannelIsActive(h) == Stopped; }, 5000));
  ModBass::FreeCurrent(session);
  session.Library().Free();
  const audiotest::Joint j = audiotest::CompareSine(capture.Left(), audiotest::SineSamples(441, 0.5, 40000),
                                                    {10000, 20000, 30000}, 0);
  ASSERT_GE(j.start, 0);
  EXPECT_LE(j.maxError, 1);
  EXPECT_LE(j.longestSilence, 2);
}
