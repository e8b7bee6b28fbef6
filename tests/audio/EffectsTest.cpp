// Equaliser bands, global volume and the spectrum, measured on rendered sines.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cmath>
#include <complex>
#include <numbers>

#include "AudioTestSupport.h"
#include "audio/AudioLibrary.h"

using namespace AudioLibrary;

namespace {

class Effects : public ::testing::Test {
 protected:
  AudioLibrary::Library lib;
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(lib.Init(0, 44100));
  }
  void TearDown() override {
    lib.Free();
    lib.SetStreamVolume(10000);
  }
  Handle Sine(double hz, double amplitude, int rate = 44100) {
    const QString path = dir.filePath(QStringLiteral("sine-%1-%2.wav").arg(hz).arg(rate));
    if (!audiotest::WriteSine(path, rate, 2, hz, amplitude, rate)) return 0;
    return lib.StreamCreateFile(path);
  }
  QTemporaryDir dir;
};

// The peaking filter of the audio-EQ cookbook, evaluated on the unit circle.
double PeakingDb(const ParamEq& p, double hz) {
  const double fs = 44100, a = std::pow(10.0, p.gain / 40), w0 = 2 * std::numbers::pi * p.center / fs;
  const double alpha = std::sin(w0) * std::sinh(std::log(2.0) / 2 * (p.bandwidth / 12) * w0 / std::sin(w0));
  const std::complex<double> z = std::polar(1.0, -2 * std::numbers::pi * hz / fs);
  const auto h = (1 + alpha * a - 2 * std::cos(w0) * z + (1 - alpha * a) * z * z) /
                 (1 + alpha / a - 2 * std::cos(w0) * z + (1 - alpha / a) * z * z);
  return 20 * std::log10(std::abs(h));
}

TEST_F(Effects, EqualiserChainMatchesThePeakingResponseAtEachCentre) {
  const ParamEq bands[] = {{100, 12, -9}, {1000, 12, 6}, {3000, 6, -4}, {8000, 18, 12}};
  for (const ParamEq& probe : bands) {
    SCOPED_TRACE(probe.center);
    const Handle dry = Sine(probe.center, 0.2);
    const Handle wet = Sine(probe.center, 0.2);
    ASSERT_NE(wet, 0u);
    double expected = 0;
    for (const ParamEq& b : bands) {
      const Handle fx = lib.ChannelSetFX(wet);
      ASSERT_NE(fx, 0u);
      ASSERT_TRUE(lib.FXSetParameters(fx, b));
      expected += PeakingDb(b, probe.center);
    }
    // Skip the first quarter second: the filters' onset.
    const double gain = 20 * std::log10(audiotest::Rms(audiotest::RenderAll(lib, wet), 11025) /
                                        audiotest::Rms(audiotest::RenderAll(lib, dry), 11025));
    EXPECT_NEAR(gain, expected, 0.5);
    lib.StreamFree(dry);
    lib.StreamFree(wet);
  }
}

TEST_F(Effects, EffectsAreRemovedAndReadBackAsSet) {
  const Handle a = Sine(1000, 0.2), b = Sine(1000, 0.2);
  const Handle fx = lib.ChannelSetFX(a);
  const ParamEq set{1000, 12, 15};
  ASSERT_TRUE(lib.FXSetParameters(fx, set));
  ParamEq read;
  ASSERT_TRUE(lib.FXGetParameters(fx, read));
  EXPECT_EQ(read.center, set.center);
  EXPECT_EQ(read.bandwidth, set.bandwidth);
  EXPECT_EQ(read.gain, set.gain);
  EXPECT_FALSE(lib.FXSetParameters(fx, ParamEq{NAN, 12, 0}));
  EXPECT_FALSE(lib.FXSetParameters(fx, ParamEq{30000, 12, 0}));
  ASSERT_TRUE(lib.FXGetParameters(fx, read));
  EXPECT_EQ(read.gain, set.gain);

  EXPECT_FALSE(lib.ChannelRemoveFX(b, fx));  // not b's effect
  EXPECT_TRUE(lib.ChannelRemoveFX(a, fx));
  EXPECT_FALSE(lib.ChannelRemoveFX(a, fx));  // stale: ignored
  EXPECT_FALSE(lib.FXGetParameters(fx, read));
  EXPECT_EQ(audiotest::RenderAll(lib, a), audiotest::RenderAll(lib, b));

  const Handle fx2 = lib.ChannelSetFX(a);
  ASSERT_NE(fx2, 0u);
  lib.StreamFree(a);
  EXPECT_FALSE(lib.FXGetParameters(fx2, read));
  EXPECT_FALSE(lib.FXSetParameters(fx2, set));
  lib.StreamFree(b);
}

TEST_F(Effects, GlobalVolumeIsLinear) {
  const Handle ref = Sine(440, 0.5);
  const double full = audiotest::Rms(audiotest::RenderAll(lib, ref), 0);
  const struct { int set, expect; } cases[] = {{5000, 5000}, {2500, 2500}, {0, 0}, {20000, 10000}, {-5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.set);
    lib.SetStreamVolume(c.set);
    EXPECT_EQ(lib.StreamVolume(), c.expect);
    ASSERT_TRUE(lib.ChannelSetPosition(ref, 0));
    EXPECT_NEAR(audiotest::Rms(audiotest::RenderAll(lib, ref), 0) / full, c.expect / 10000.0, 0.002);
  }
  lib.StreamFree(ref);
}

TEST_F(Effects, SpectrumPeaksAtTheSineBinWithHalfForFullScale) {
  const struct {
    int bin;
    int rate;
  } cases[] = {{100, 44100}, {371, 44100}, {1500, 48000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bin);
    const Handle h = Sine(c.bin * 44100.0 / 4096, 1.0, c.rate);
    ASSERT_NE(h, 0u);
    float fft[2048];
    EXPECT_FALSE(lib.ChannelGetFFT4096(h, fft));  // nothing out yet
    ASSERT_EQ(audiotest::Render(lib, h, 10000).size(), 20000u);
    ASSERT_TRUE(lib.ChannelGetFFT4096(h, fft));
    const int peak = int(std::max_element(fft, fft + 2048) - fft);
    EXPECT_EQ(peak, c.bin);
    EXPECT_NEAR(fft[peak], 0.5, 0.02);
    EXPECT_LT(fft[c.bin + 20], 0.001);
    lib.StreamFree(h);
  }
}

}  // namespace
