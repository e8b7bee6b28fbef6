// Play, pause, resume, end and restart through SDL's dummy driver, which keeps real time.

#include <gtest/gtest.h>

#include <QThread>
#include <algorithm>
#include <chrono>

#include "AudioTestSupport.h"
#include "DiskCapture.h"
#include "audio/AudioLibrary.h"

using namespace AudioLibrary;
using audiotest::Fixture;

namespace {

class PlaybackState : public ::testing::Test {
 protected:
  void SetUp() override {
    qputenv("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(Init(-1, 44100));
  }
  void TearDown() override { Free(); }
  static void Sleep(int ms) { QThread::msleep(ms); }
  static bool WaitFor(Handle h, std::uint32_t state, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
      if (ChannelIsActive(h) == state) return true;
      Sleep(10);
    }
    return ChannelIsActive(h) == state;
  }
};

TEST_F(PlaybackState, PauseResumeEndAndRestart) {
  const Handle h = StreamCreateFile(Fixture("cbr.mp3"));
  ASSERT_NE(h, 0u);
  EXPECT_EQ(ChannelIsActive(h), Stopped);

  ASSERT_TRUE(ChannelPlay(h, false));
  EXPECT_EQ(ChannelIsActive(h), Playing);
  const auto started = std::chrono::steady_clock::now();
  Sleep(300);
  // The position is what has been heard: it follows the clock, not the decoder's lead.
  const double heard = ChannelBytes2Seconds(h, ChannelGetPosition(h));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_NEAR(heard, elapsed, 0.12);

  ASSERT_TRUE(ChannelPause(h));
  EXPECT_EQ(ChannelIsActive(h), Paused);
  const std::uint64_t pausedAt = ChannelGetPosition(h);
  Sleep(150);
  EXPECT_EQ(ChannelGetPosition(h), pausedAt);
  EXPECT_FALSE(ChannelPause(h));
  float fft[2048];
  ASSERT_TRUE(ChannelGetFFT4096(h, fft));  // a paused stream still shows its spectrum
  EXPECT_GT(*std::max_element(fft, fft + 2048), 0.01f);

  ASSERT_TRUE(ChannelPlay(h, false));  // resumes where it was
  EXPECT_EQ(ChannelIsActive(h), Playing);
  Sleep(100);
  EXPECT_GE(ChannelGetPosition(h), pausedAt);
  EXPECT_LT(ChannelGetPosition(h), pausedAt + ChannelSeconds2Bytes(h, 0.25));

  ASSERT_TRUE(ChannelSetPosition(h, ChannelGetLength(h) - ChannelSeconds2Bytes(h, 0.1)));
  ASSERT_TRUE(WaitFor(h, Stopped, 1500));
  EXPECT_EQ(ChannelGetPosition(h), ChannelGetLength(h));
  EXPECT_FALSE(ChannelGetFFT4096(h, fft));

  ASSERT_TRUE(ChannelPlay(h, false));  // an ended stream starts again from the beginning
  EXPECT_EQ(ChannelIsActive(h), Playing);
  EXPECT_LT(ChannelGetPosition(h), ChannelSeconds2Bytes(h, 0.1));
  Sleep(100);
  EXPECT_TRUE(ChannelGetFFT4096(h, fft));

  Sleep(100);
  ASSERT_TRUE(ChannelPlay(h, true));
  EXPECT_LT(ChannelGetPosition(h), ChannelSeconds2Bytes(h, 0.05));
  EXPECT_TRUE(StreamFree(h));
  EXPECT_EQ(ChannelIsActive(h), Stopped);
}

TEST_F(PlaybackState, SeekWhilePlayingMovesWhatIsHeard) {
  const Handle h = StreamCreateFile(Fixture("stereo44.ogg"));
  ASSERT_TRUE(ChannelPlay(h, false));
  Sleep(50);
  ASSERT_TRUE(ChannelSetPosition(h, ChannelSeconds2Bytes(h, 0.5)));
  EXPECT_EQ(ChannelGetPosition(h), ChannelSeconds2Bytes(h, 0.5));
  Sleep(100);
  const double at = ChannelBytes2Seconds(h, ChannelGetPosition(h));
  EXPECT_GT(at, 0.52);
  EXPECT_LT(at, 0.7);
  StreamFree(h);
}

// Without a working device the library still plays, silently, on SDL's dummy driver's clock.
TEST(PlaybackFallback, NoDeviceFallsBackToTheSilentDriver) {
  qputenv("SDL_AUDIODRIVER", "no-such-driver");
  const bool ok = Init(-1, 44100) && OpenDevice();  // opened now, while the driver is missing
  qputenv("SDL_AUDIODRIVER", "dummy");
  ASSERT_TRUE(ok);
  const Handle h = StreamCreateFile(Fixture("vbr.mp3"));
  ASSERT_TRUE(ChannelPlay(h, false));
  QThread::msleep(200);
  EXPECT_NEAR(ChannelBytes2Seconds(h, ChannelGetPosition(h)), 0.2, 0.12);
  Free();
}

// An idle library holds no device: the disk driver makes its file only when a device opens, at the
// first sound or when asked for; a library without output never opens one.
TEST(PlaybackDevice, OpensAtTheFirstSoundOrWhenAskedFor) {
  const QString song = Fixture("cbr.mp3");
  {
    audiotest::DiskCapture capture;
    ASSERT_TRUE(Init(-1, 44100));
    const Handle h = StreamCreateFile(song);
    ASSERT_NE(h, 0u);
    EXPECT_FALSE(QFile::exists(capture.Path())) << "opened before anything played";
    ASSERT_TRUE(ChannelPlay(h, false));
    EXPECT_TRUE(QFile::exists(capture.Path()));
    Free();
  }
  {
    audiotest::DiskCapture capture;
    ASSERT_TRUE(Init(-1, 44100));
    ASSERT_TRUE(OpenDevice());
    EXPECT_TRUE(QFile::exists(capture.Path()));
    Free();
  }
  {
    audiotest::DiskCapture capture;
    ASSERT_TRUE(Init(0, 44100));
    ASSERT_TRUE(OpenDevice());
    const Handle h = StreamCreateFile(song);
    ASSERT_TRUE(ChannelPlay(h, false));
    EXPECT_FALSE(QFile::exists(capture.Path())) << "a library without output opened a device";
    Free();
  }
}

}  // namespace
