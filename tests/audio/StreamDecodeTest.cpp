// Opening, lengths, positions and seeks of the built-in decoders, and refusal of bad input.

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <random>

#include "AudioTestSupport.h"
#include "audio/AudioLibrary.h"

using namespace AudioLibrary;
using audiotest::Fixture;

namespace {

class StreamDecode : public ::testing::Test {
 protected:
  AudioLibrary::Library lib;
  void SetUp() override { ASSERT_TRUE(lib.Init(0, 44100)); }
  void TearDown() override { lib.Free(); }
};

struct FileCase {
  const char* name;
  std::int64_t frames;  // at 44 100 Hz
  int channels;
  int freq;
};

// Lengths as a decode from the start gives them (mpg123 -w and soxi for the sources);
// 48 kHz files are 44 100 / 48 000 of their own frame count.
const FileCase kFiles[] = {
    {"stereo44.wav", 4410, 2, 44100},  {"mono48.wav", 4410, 1, 48000},  {"cbr.mp3", 44100, 2, 44100},
    {"vbr.mp3", 44100, 2, 44100},      {"mono48.mp3", 44100, 1, 48000}, {"stereo44.mp2", 44928, 2, 44100},
    {"stereo44.ogg", 44100, 2, 44100}, {"mono48.ogg", 44100, 1, 48000},
};

TEST_F(StreamDecode, LengthFormatAndSizeOfEveryBuiltInFormat) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    const Handle h = lib.StreamCreateFile(Fixture(c.name));
    ASSERT_NE(h, 0u);
    EXPECT_EQ(lib.ChannelGetLength(h), std::uint64_t(c.frames) * 4);
    EXPECT_EQ(lib.ChannelGetChannels(h), c.channels);
    EXPECT_EQ(lib.ChannelGetFreq(h), float(c.freq));
    EXPECT_EQ(lib.StreamGetFileSize(h), std::uint64_t(QFileInfo(Fixture(c.name)).size()));
    EXPECT_EQ(lib.StreamFileName(h), Fixture(c.name));
    const auto all = audiotest::RenderAll(lib, h);
    EXPECT_EQ(all.size(), std::size_t(c.frames) * 2);
    EXPECT_EQ(lib.ChannelGetPosition(h), std::uint64_t(c.frames) * 4);
    EXPECT_GT(audiotest::Rms(all, 0), 1000.0);  // sound, not silence
    EXPECT_TRUE(lib.StreamFree(h));
    EXPECT_EQ(lib.ChannelGetLength(h), 0u);
  }
}

// A 16-bit 44.1 kHz WAV comes out bit for bit; mono comes out the same on both sides.
TEST_F(StreamDecode, WavIsBitExactAndMonoIsOnBothSides) {
  SF_INFO info{};
  SNDFILE* f = sf_open(Fixture("stereo44.wav").toLocal8Bit().constData(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<std::int16_t> direct(std::size_t(info.frames) * 2);
  ASSERT_EQ(sf_readf_short(f, direct.data(), info.frames), info.frames);
  sf_close(f);
  Handle h = lib.StreamCreateFile(Fixture("stereo44.wav"));
  EXPECT_EQ(audiotest::RenderAll(lib, h), direct);
  lib.StreamFree(h);

  h = lib.StreamCreateFile(Fixture("mono48.ogg"));
  const auto all = audiotest::RenderAll(lib, h);
  ASSERT_FALSE(all.empty());
  for (std::size_t i = 0; i < all.size(); i += 2) ASSERT_EQ(all[i], all[i + 1]) << i;
  lib.StreamFree(h);
}

// Float sound becomes 16 bits rounded half to even and clipped at full scale, after the volume,
// the same in the block's body and in its last few samples.
TEST_F(StreamDecode, FloatSoundRoundsHalfToEvenAndClipsAtFullScale) {
  const struct {
    double units;  // the sample in steps of 1/32768
    int full, half;
  } cases[] = {
      {0.5, 0, 0},
      {1.5, 2, 1},
      {2.5, 2, 1},
      {-0.5, 0, 0},
      {-1.5, -2, -1},
      {-2.5, -2, -1},
      {0.75, 1, 0},
      {1000.25, 1000, 500},
      {32766.5, 32766, 16383},
      {32767.5, 32767, 16384},
      {32768, 32767, 16384},
      {-32768, -32768, -16384},
      {65536, 32767, 32767},
      {-98304, -32768, -32768},
  };
  constexpr int n = int(std::size(cases));
  QTemporaryDir dir;
  const QString path = dir.filePath("ties.wav");
  ASSERT_TRUE(audiotest::WriteWav(path, 44100, 1, n, [&](int i, int) { return cases[i].units / 32768; }));
  const Handle h = lib.StreamCreateFile(path);
  ASSERT_NE(h, 0u);
  for (const int volume : {10000, 5000}) {
    SCOPED_TRACE(volume);
    lib.SetStreamVolume(volume);
    ASSERT_TRUE(lib.ChannelSetPosition(h, 0));
    const auto out = audiotest::RenderAll(lib, h);
    ASSERT_EQ(out.size(), std::size_t(2 * n));
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(cases[i].units);
      const int want = volume == 10000 ? cases[i].full : cases[i].half;
      EXPECT_EQ(out[std::size_t(2 * i)], want);
      EXPECT_EQ(out[std::size_t(2 * i + 1)], want);
    }
  }
  lib.SetStreamVolume(10000);
  lib.StreamFree(h);
}

// 5.1 in WAVE order: centre to both sides, LFE left out, each surround to its own side.
TEST_F(StreamDecode, SurroundIsFoldedToStereo) {
  QTemporaryDir dir;
  const struct {
    int channel;
    bool left, right;
  } cases[] = {{0, true, false},  {1, false, true}, {2, true, true},
               {3, false, false}, {4, true, false}, {5, false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channel);
    const QString path = dir.filePath(QStringLiteral("six-%1.wav").arg(c.channel));
    ASSERT_TRUE(audiotest::WriteWav(path, 44100, 6, 4410, [&](int i, int ch) {
      return ch == c.channel ? 0.8 * std::sin(i * 0.05) : 0.0;
    }));
    const Handle h = lib.StreamCreateFile(path);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(lib.ChannelGetChannels(h), 6);
    const auto out = audiotest::RenderAll(lib, h);
    ASSERT_EQ(out.size(), 8820u);
    int peakL = 0, peakR = 0;
    for (std::size_t i = 0; i < out.size(); i += 2) {
      peakL = std::max(peakL, std::abs(int(out[i])));
      peakR = std::max(peakR, std::abs(int(out[i + 1])));
    }
    EXPECT_EQ(peakL > 1000, c.left) << peakL;
    EXPECT_EQ(peakR > 1000, c.right) << peakR;
    EXPECT_LE(std::max(peakL, peakR), 32767 * 0.81);
    lib.StreamFree(h);
  }
}

// After a seek the first sample out is the one a decode from the start gives at that time:
// checked against a reference decode, where a shift of one sample would differ by thousands.
TEST_F(StreamDecode, SeekIsExactToTheSample) {
  const std::int64_t targets[] = {0, 1, 12345, 22050, 30001};
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.name);
    const Handle h = lib.StreamCreateFile(Fixture(c.name));
    ASSERT_NE(h, 0u);
    const auto ref = audiotest::RenderAll(lib, h);
    for (std::int64_t t : targets) {
      if (t + 1024 > c.frames) continue;
      SCOPED_TRACE(t);
      ASSERT_TRUE(lib.ChannelSetPosition(h, std::uint64_t(t) * 4));
      EXPECT_EQ(lib.ChannelGetPosition(h), std::uint64_t(t) * 4);
      const auto got = audiotest::Render(lib, h, 1024);
      ASSERT_EQ(got.size(), 2048u);
      int worst = 0, shifted = 0;
      for (std::size_t i = 0; i < got.size(); ++i) {
        worst = std::max(worst, std::abs(got[i] - ref[std::size_t(t) * 2 + i]));
        if (i + 2 < got.size())
          shifted = std::max(shifted, std::abs(got[i] - ref[std::size_t(t) * 2 + i + 2]));
      }
      EXPECT_LE(worst, 16);
      EXPECT_GT(shifted, 500);
    }
    EXPECT_TRUE(lib.ChannelSetPosition(h, std::uint64_t(c.frames) * 4));
    EXPECT_TRUE(audiotest::Render(lib, h, 16).empty());
    EXPECT_FALSE(lib.ChannelSetPosition(h, std::uint64_t(c.frames + 1) * 4));
    lib.StreamFree(h);
  }
}

// Byte 1 764 000 is 10.000 s into a 48 kHz file, i.e. its source frame 480 000.
TEST_F(StreamDecode, TenSecondsIntoA48kHzFile) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sweep48.wav");
  ASSERT_TRUE(audiotest::WriteSine(path, 48000, 1, 200, 0.5, 48000 * 12, 9000));
  const Handle h = lib.StreamCreateFile(path);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(lib.ChannelGetLength(h), 12u * 176400);
  const auto ref = audiotest::RenderAll(lib, h);
  ASSERT_TRUE(lib.ChannelSetPosition(h, 1764000));
  const auto got = audiotest::Render(lib, h, 4096);
  ASSERT_EQ(got.size(), 8192u);
  int worst = 0;
  for (std::size_t i = 0; i < got.size(); ++i) worst = std::max(worst, std::abs(got[i] - ref[882000 + i]));
  EXPECT_LE(worst, 4);
  lib.StreamFree(h);
}

TEST_F(StreamDecode, ByteUnitIsTheSameForEveryStream) {
  const Handle h = lib.StreamCreateFile(Fixture("mono48.mp3"));
  EXPECT_DOUBLE_EQ(ChannelBytes2Seconds(h, 1764000), 10.0);
  EXPECT_EQ(ChannelSeconds2Bytes(h, 10.0), 1764000u);
  EXPECT_EQ(ChannelSeconds2Bytes(h, 0.5), 88200u);
  EXPECT_DOUBLE_EQ(ChannelBytes2Seconds(h, lib.ChannelGetLength(h)), 1.0);
  lib.StreamFree(h);
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& data) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

TEST_F(StreamDecode, BadInputIsRefused) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray wav = ReadAll(Fixture("stereo44.wav"));
  ASSERT_GT(wav.size(), 44);
  QByteArray noChannels = wav, noRate = wav;
  noChannels[22] = 0;
  noChannels[23] = 0;
  for (int i = 24; i < 28; ++i) noRate[i] = 0;

  std::mt19937 rng(7);
  auto randomBytes = [&rng](int n) {
    QByteArray b(n, 0);
    for (auto& ch : b) ch = char(rng());
    return b;
  };
  // Random data that happens to start with a frame sync must still be refused.
  QByteArray syncThenNoise = randomBytes(20000);
  syncThenNoise[0] = char(0xFF);
  syncThenNoise[1] = char(0xFB);
  syncThenNoise[2] = char(0x90);
  syncThenNoise[3] = char(0x64);

  const struct {
    const char* name;
    QByteArray data;
  } cases[] = {
      {"empty.mp3", {}},
      {"random.mp3", randomBytes(40000)},
      {"random2.mp3", randomBytes(3000)},
      {"sync.mp3", syncThenNoise},
      {"zero-channels.wav", noChannels},
      {"zero-rate.wav", noRate},
      {"header-only.wav", wav.left(40)},
      {"cut.mp3", ReadAll(Fixture("cbr.mp3")).left(60)},
      {"cut.ogg", ReadAll(Fixture("stereo44.ogg")).left(100)},
      // Codebooks complete, but the first page of sound cut inside its header.
      {"no-sound.ogg", ReadAll(Fixture("stereo44.ogg")).left(3950)},
      {"no-frames.wav", wav.left(44)},
      {"text.ogg", QByteArray("OggS but not really a stream")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = dir.filePath(c.name);
    ASSERT_TRUE(WriteAll(path, c.data) || c.data.isEmpty());
    EXPECT_EQ(lib.StreamCreateFile(path), 0u);
  }
  EXPECT_EQ(lib.StreamCreateFile(dir.filePath("missing.mp3")), 0u);
  EXPECT_EQ(lib.StreamCreateFile(dir.path()), 0u);
  EXPECT_EQ(lib.StreamCreateFile(QString()), 0u);
}

// A file cut short plays what it holds and its length says so.
TEST_F(StreamDecode, TruncatedFilesPlayWhatTheyHold) {
  QTemporaryDir dir;
  for (const char* name : {"cbr.mp3", "vbr.mp3", "stereo44.mp2", "stereo44.wav"}) {
    SCOPED_TRACE(name);
    const QByteArray all = ReadAll(Fixture(name));
    const QString path = dir.filePath(QStringLiteral("half-") + name);
    ASSERT_TRUE(WriteAll(path, all.left(all.size() / 2)));
    const Handle h = lib.StreamCreateFile(path);
    ASSERT_NE(h, 0u);
    const std::uint64_t length = lib.ChannelGetLength(h);
    EXPECT_GT(length, 0u);
    EXPECT_EQ(audiotest::RenderAll(lib, h).size() * 2, length);
    lib.StreamFree(h);
  }
}

TEST_F(StreamDecode, HandleZeroAndStaleHandlesAreHarmless) {
  const Handle h = lib.StreamCreateFile(Fixture("stereo44.wav"));
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(lib.StreamFree(h));
  for (Handle bad : {Handle(0), h}) {
    float fft[2048];
    std::int16_t pcm[8];
    ParamEq p;
    EXPECT_FALSE(lib.StreamFree(bad));
    EXPECT_FALSE(lib.ChannelPlay(bad, false));
    EXPECT_FALSE(lib.ChannelPause(bad));
    EXPECT_EQ(lib.ChannelIsActive(bad), 0u);
    EXPECT_EQ(lib.ChannelGetPosition(bad), 0u);
    EXPECT_FALSE(lib.ChannelSetPosition(bad, 0));
    EXPECT_EQ(lib.ChannelGetChannels(bad), 0);
    EXPECT_EQ(lib.ChannelGetFreq(bad), 0.0f);
    EXPECT_EQ(lib.StreamGetFileSize(bad), 0u);
    EXPECT_FALSE(lib.ChannelGetFFT4096(bad, fft));
    EXPECT_EQ(lib.ChannelRender(bad, pcm, 4), 0);
    EXPECT_EQ(lib.ChannelSetFX(bad), 0u);
    EXPECT_FALSE(lib.FXGetParameters(bad, p));
    EXPECT_TRUE(lib.StreamFileName(bad).isEmpty());
  }
}

}  // namespace
