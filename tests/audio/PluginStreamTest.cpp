// Streams whose decoder comes from a plug-in go through the same conversion, positions and seeks.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "AudioTestSupport.h"
#include "audio/AudioLibrary.h"

using namespace AudioLibrary;

namespace {

QString PluginFixture(const char* name) { return QStringLiteral(SV_TEST_DATA "/plugins/") + name; }

class PluginStream : public ::testing::Test {
 protected:
  AudioLibrary::Library lib;
  void SetUp() override {
    ASSERT_TRUE(lib.Init(0, 44100));
    for (const char* p : {"/flac.dll", "/ffmpeg.dll"}) {
      const QString path = QStringLiteral(SV_PLUGIN_DIR) + p;
      if (!QFileInfo::exists(path)) GTEST_SKIP() << "plug-in not built: " << qPrintable(path);
      ASSERT_NE(PluginLoad(path), 0u);
    }
  }
  void TearDown() override {
    PluginFreeAll();
    lib.Free();
  }
};

// The ramps hold the frame number on the left and its negative on the right, so every sample
// says where it is: lossless 44.1 kHz files must come out exactly, also right after a seek.
TEST_F(PluginStream, LosslessRampsArePositionExact) {
  for (const char* name : {"ramp.flac", "ramp.m4a"}) {
    SCOPED_TRACE(name);
    const Handle h = lib.StreamCreateFile(PluginFixture(name));
    ASSERT_NE(h, 0u);
    EXPECT_EQ(lib.ChannelGetLength(h), 11025u * 4);
    EXPECT_EQ(lib.ChannelGetChannels(h), 2);
    const auto all = audiotest::RenderAll(lib, h);
    ASSERT_EQ(all.size(), 11025u * 2);
    for (int i = 0; i < 11025; i += 997) {
      EXPECT_EQ(all[2 * i], i);
      EXPECT_EQ(all[2 * i + 1], -i);
    }
    for (int t : {1, 4410, 9999}) {
      ASSERT_TRUE(lib.ChannelSetPosition(h, std::uint64_t(t) * 4));
      const auto got = audiotest::Render(lib, h, 8);
      ASSERT_EQ(got.size(), 16u);
      EXPECT_EQ(got[0], t);
      EXPECT_EQ(got[1], -t);
    }
    lib.StreamFree(h);
  }
}

TEST_F(PluginStream, ResampledPluginStreamHasTheUnitLength) {
  const Handle h = lib.StreamCreateFile(PluginFixture("ramp48m.flac"));
  ASSERT_NE(h, 0u);
  EXPECT_EQ(lib.ChannelGetLength(h), 4410u * 4);
  EXPECT_EQ(lib.ChannelGetFreq(h), 48000.0f);
  EXPECT_EQ(lib.ChannelGetChannels(h), 1);
  EXPECT_EQ(audiotest::RenderAll(lib, h).size(), 4410u * 2);
  lib.StreamFree(h);
}

// Byte 1 764 000 is the first frame of the marker that starts 10.000 s into the file.
TEST_F(PluginStream, TenSecondsIsByte1764000) {
  const Handle h = lib.StreamCreateFile(PluginFixture("marker.flac"));
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(lib.ChannelSetPosition(h, 1764000 - 8));
  const auto got = audiotest::Render(lib, h, 4);
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[2], 0);  // frame 440 999
  EXPECT_EQ(got[3], 0);
  EXPECT_EQ(got[4], 16384);  // frame 441 000
  EXPECT_EQ(got[5], 16384);
  EXPECT_EQ(got[6], 16384);
  EXPECT_EQ(got[7], 16384);
  lib.StreamFree(h);
}

// A FLAC file cut off halfway keeps the length its header announces. A seek within what is left
// lands exactly; a seek past it ends the song there, never playing on from near the start.
TEST_F(PluginStream, SeekPastTheReadableEndOfACutFlacEndsTheSong) {
  QTemporaryDir dir;
  for (const int rate : {44100, 48000}) {
    SCOPED_TRACE(rate);
    const QString path = dir.filePath(QStringLiteral("cut%1.flac").arg(rate));
    constexpr int kSeconds = 10;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.toLocal8Bit().constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    // Each sample says where it is: the frame number within its second, a loud ramp.
    std::vector<short> ramp(std::size_t(rate) * kSeconds);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = short(i % std::size_t(rate) * 30000 / rate);
    ASSERT_EQ(sf_writef_short(f, ramp.data(), sf_count_t(ramp.size())), sf_count_t(ramp.size()));
    sf_close(f);
    QFile file(path);
    ASSERT_TRUE(file.resize(file.size() / 2));

    const Handle h = lib.StreamCreateFile(path);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(lib.ChannelGetLength(h), 44100u * kSeconds * 4);
    ASSERT_TRUE(lib.ChannelSetPosition(h, 3 * 176400));
    const auto early = audiotest::Render(lib, h, 8);
    ASSERT_EQ(early.size(), 16u);
    if (rate == 44100) {
      EXPECT_EQ(early[0], ramp[3 * 44100]);
    }
    EXPECT_NEAR(double(lib.ChannelGetPosition(h)), 3 * 176400 + 32, 4);
    for (const double seconds : {8.0, 9.9}) {
      const auto at = std::uint64_t(seconds * 44100) * 4;
      ASSERT_TRUE(lib.ChannelSetPosition(h, at)) << seconds;
      EXPECT_EQ(lib.ChannelGetPosition(h), at) << seconds;
      EXPECT_TRUE(audiotest::Render(lib, h, 4096).empty()) << seconds;
    }
    lib.StreamFree(h);
  }
}

}  // namespace
