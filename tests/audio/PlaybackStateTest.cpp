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
  AudioLibrary::Library lib;
  void SetUp() override {
    qputenv("SDL_AUDIODRIVER", "dummy");
    ASSERT_TRUE(lib.Init(-1, 44100));
  }
  void TearDown() override { lib.Free(); }
  static void Sleep(int ms) { QThread::msleep(ms); }
  bool WaitFor(Handle h, std::uint32_t state, int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
      if (lib.ChannelIsActive(h) == state) return true;
      Sleep(10);
    }
    return lib.ChannelIsActive(h) == state;
  }
};

TEST_F(PlaybackState, PauseResumeEndAndRestart) {
  const Handle h = lib.StreamCreateFile(Fixture("cbr.mp3"));
  ASSERT_NE(h, 0u);
  EXPECT_EQ(lib.ChannelIsActive(h), Stopped);

  ASSERT_TRUE(lib.ChannelPlay(h, false));
  EXPECT_EQ(lib.ChannelIsActive(h), Playing);
  const auto started = std::chrono::steady_clock::now();
  Sleep(300);
  // The position is what has been heard: it follows the clock, not the decoder's lead.
  const double heard = ChannelBytes2Seconds(h, lib.ChannelGetPosition(h));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  EXPECT_NEAR(heard, elapsed, 0.12);

  ASSERT_TRUE(lib.ChannelPause(h));
  EXPECT_EQ(lib.ChannelIsActive(h), Paused);
  const std::uint64_t pausedAt = lib.ChannelGetPosition(h);
  Sleep(150);
  EXPECT_EQ(lib.ChannelGetPosition(h), pausedAt);
  EXPECT_FALSE(lib.ChannelPause(h));
  float fft[2048];
  ASSERT_TRUE(lib.ChannelGetFFT4096(h, fft));  // a paused stream still shows its spectrum
  EXPECT_GT(*std::max_element(fft, fft + 2048), 0.01f);

  ASSERT_TRUE(lib.ChannelPlay(h, false));  // resumes where it was
  EXPECT_EQ(lib.ChannelIsActive(h), Playing);
  Sleep(100);
  EXPECT_GE(lib.ChannelGetPosition(h), pausedAt);
  EXPECT_LT(lib.ChannelGetPosition(h), pausedAt + ChannelSeconds2Bytes(h, 0.25));

  ASSERT_TRUE(lib.ChannelSetPosition(h, lib.ChannelGetLength(h) - ChannelSeconds2Bytes(h, 0.1)));
  ASSERT_TRUE(WaitFor(h, Stopped, 1500));
  EXPECT_EQ(lib.ChannelGetPosition(h), lib.ChannelGetLength(h));
  EXPECT_FALSE(lib.ChannelGetFFT4096(h, fft));

  ASSERT_TRUE(lib.ChannelPlay(h, false));  // an ended stream starts again from the beginning
  EXPECT_EQ(lib.ChannelIsActive(h), Playing);
  EXPECT_LT(lib.ChannelGetPosition(h), ChannelSeconds2Bytes(h, 0.1));
  Sleep(100);
  EXPECT_TRUE(lib.ChannelGetFFT4096(h, fft));

  Sleep(100);
  ASSERT_TRUE(lib.ChannelPlay(h, true));
  EXPECT_LT(lib.ChannelGetPosition(h), ChannelSeconds2Bytes(h, 0.05));
  EXPECT_TRUE(lib.StreamFree(h));
  EXPECT_EQ(lib.ChannelIsActive(h), Stopped);
}

TEST_F(PlaybackState, SeekWhilePlayingMovesWhatIsHeard) {
  const Handle h = lib.StreamCreateFile(Fixture("stereo44.ogg"));
  ASSERT_TRUE(lib.ChannelPlay(h, false));
  Sleep(50);
  ASSERT_TRUE(lib.ChannelSetPosition(h, ChannelSeconds2Bytes(h, 0.5)));
  EXPECT_EQ(lib.ChannelGetPosition(h), ChannelSeconds2Bytes(h, 0.5));
  Sleep(100);
  const double at = ChannelBytes2Seconds(h, lib.ChannelGetPosition(h));
  EXPECT_GT(at, 0.52);
  EXPECT_LT(at, 0.7);
  lib.StreamFree(h);
}

// Without a working device the library still plays, silently, on SDL's dummy driver's clock.
TEST(PlaybackFallback, NoDeviceFallsBackToTheSilentDriver) {
  AudioLibrary::Library lib;
  qputenv("SDL_AUDIODRIVER", "no-such-driver");
  const bool ok = lib.Init(-1, 44100) && lib.OpenDevice();  // opened now, while the driver is missing
  qputenv("SDL_AUDIODRIVER", "dummy");
  ASSERT_TRUE(ok);
  const Handle h = lib.StreamCreateFile(Fixture("vbr.mp3"));
  ASSERT_TRUE(lib.ChannelPlay(h, false));
  QThread::msleep(200);
  EXPECT_NEAR(ChannelBytes2Seconds(h, lib.ChannelGetPosition(h)), 0.2, 0.12);
  lib.Free();
}

// Two libraries share nothing, and one destroyed while its device plays closes the device before
// its streams go (the device's thread reads them): the other plays on.
TEST(PlaybackDevice, LibrariesAreApartAndOneGoesWhilePlaying) {
  qputenv("SDL_AUDIODRIVER", "dummy");
  auto playing = std::make_unique<AudioLibrary::Library>();
  AudioLibrary::Library other;
  ASSERT_TRUE(playing->Init(-1, 44100) && other.Init(0, 44100));
  const Handle h = playing->StreamCreateFile(Fixture("cbr.mp3"));
  ASSERT_TRUE(playing->ChannelPlay(h, false));
  playing->SetStreamVolume(2500);
  EXPECT_EQ(other.StreamVolume(), 10000);
  EXPECT_EQ(other.ChannelIsActive(h), Stopped);
  EXPECT_EQ(other.StreamFileName(h), QString());
  const Handle mine = other.StreamCreateFile(Fixture("cbr.mp3"));
  ASSERT_NE(mine, 0u);
  QThread::msleep(150);  // the device's thread is filling blocks
  playing.reset();
  std::int16_t block[2 * 64];
  EXPECT_EQ(other.ChannelRender(mine, block, 64), 64);
}

// An idle library holds no device: the disk driver makes its file only when a device opens, at the
// first sound or when asked for; a library without output never opens one.
TEST(PlaybackDevice, OpensAtTheFirstSoundOrWhenAskedFor) {
  AudioLibrary::Library lib;
  const QString song = Fixture("cbr.mp3");
  {
    audiotest::DiskCapture capture;
    ASSERT_TRUE(lib.Init(-1, 44100));
    const Handle h = lib.StreamCreateFile(song);
    ASSERT_NE(h, 0u);
    EXPECT_FALSE(QFile::exists(capture.Path())) << "opened before anything played";
    ASSERT_TRUE(lib.ChannelPlay(h, false));
    EXPECT_TRUE(QFile::exists(capture.Path()));
    lib.Free();
  }
  {
    audiotest::DiskCapture capture;
    ASSERT_TRUE(lib.Init(-1, 44100));
    ASSERT_TRUE(lib.OpenDevice());
    EXPECT_TRUE(QFile::exists(capture.Path()));
    lib.Free();
  }
  {
    audiotest::DiskCapture capture;
    ASSERT_TRUE(lib.Init(0, 44100));
    ASSERT_TRUE(lib.OpenDevice());
    const Handle h = lib.StreamCreateFile(song);
    ASSERT_TRUE(lib.ChannelPlay(h, false));
    EXPECT_FALSE(QFile::exists(capture.Path())) << "a library without output opened a device";
    lib.Free();
  }
}

}  // namespace
