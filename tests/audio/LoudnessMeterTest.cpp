// The loudness meter against FFmpeg's EBU R128 filter on generated tones and noise at known levels,
// in each format the player decodes itself or through its plug-ins.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>

#include "audio/LoudnessMeter.h"
#include "audio/PluginHost.h"

namespace {

constexpr double kToleranceDb = 0.1;
constexpr double kNoisePeakToleranceDb = 1.0;

bool RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  p.start(program, args);
  return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct Reference {
  double lufs = NAN, truePeakDb = NAN;
};

// FFmpeg's own figures: the integrated loudness and true peak it reports at its last block, with
// more digits than its summary prints.
Reference FfmpegR128(const QString& path, const QString& dir) {
  const QString meta = dir + "/meta.txt";
  QFile::remove(meta);
  Reference r;
  if (!RunTool("ffmpeg",
               {"-nostdin", "-hide_banner", "-loglevel", "error", "-i", path, "-af",
                "ebur128=metadata=1:peak=true,ametadata=mode=print:file=" + meta, "-f", "null", "-"}))
    return r;
  QFile f(meta);
  if (!f.open(QIODevice::ReadOnly)) return r;
  const QString text = QString::fromUtf8(f.readAll());
  static const QRegularExpression integrated("lavfi\\.r128\\.I=(-?[0-9.]+)"),
      peak("lavfi\\.r128\\.true_peak=(-?[0-9.]+)");
  for (auto it = integrated.globalMatch(text); it.hasNext();) r.lufs = it.next().captured(1).toDouble();
  for (auto it = peak.globalMatch(text); it.hasNext();)
    r.truePeakDb = 20 * std::log10(it.next().captured(1).toDouble());
  return r;
}

class LoudnessMeterTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    PluginHost::Load(QStringLiteral(SV_PLUGIN_DIR "/flac.dll"));
    PluginHost::Load(QStringLiteral(SV_PLUGIN_DIR "/ffmpeg.dll"));
  }
  QString Make(const QString& name, const QStringList& soxEffects, int rate = 44100, int channels = 2) {
    const QString path = dir.path() + "/" + name;
    QStringList args = {"-q", "-D", "-n", "-r", QString::number(rate), "-c", QString::number(channels),
                        "-b", "16"};
    const bool lossy = !name.endsWith(".wav") && !name.endsWith(".flac");
    const QString wav = lossy ? dir.path() + "/src-" + name + ".wav" : path;
    args << wav << soxEffects;
    if (!RunTool("sox", args)) return {};
    if (lossy && !RunTool("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-i", wav, path})) return {};
    return path;
  }
  QTemporaryDir dir;
};

}  // namespace

TEST_F(LoudnessMeterTest, AgreesWithFfmpegOnTonesAndNoise) {
  struct Case {
    const char* name;
    QStringList effects;
    int rate, channels;
    double expectedLufs;  // NAN where only FFmpeg's figure says
  };
  // A stereo 1 kHz sine of amplitude A measures 20 log10(A) LUFS; a mono one 3 dB less.
  const Case cases[] = {
      {"sine-6.flac", {"synth", "6", "sine", "1000", "vol", "0.5"}, 44100, 2, -6.02},
      {"sine-26.wav", {"synth", "6", "sine", "1000", "vol", "0.05"}, 44100, 2, -26.02},
      {"mono48.flac", {"synth", "6", "sine", "1000", "vol", "0.25"}, 48000, 1, -15.05},
      {"pink.mp3", {"synth", "8", "pinknoise", "vol", "0.3"}, 44100, 2, NAN},
      {"white.flac", {"synth", "8", "whitenoise", "vol", "0.1"}, 44100, 2, NAN},
      {"brown.ogg", {"synth", "8", "brownnoise", "vol", "0.5"}, 44100, 2, NAN},
      {"sweep.opus", {"synth", "8", "sine", "100-8000", "vol", "0.4"}, 48000, 2, NAN},
      {"sweep.m4a", {"synth", "8", "sine", "200-6000", "vol", "0.7"}, 44100, 2, NAN},
      // Half the song silent: the gates leave the silence out (ungated it would be 3 dB lower), and
      // only the blocks that straddle the end of the tone count a little of it.
      {"gated.flac", {"synth", "4", "sine", "1000", "vol", "0.5", "pad", "0", "4"}, 44100, 2, NAN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString path = Make(c.name, c.effects, c.rate, c.channels);
    ASSERT_FALSE(path.isEmpty());
    const Reference ref = FfmpegR128(path, dir.path());
    ASSERT_FALSE(std::isnan(ref.lufs));
    LoudnessMeter meter;
    const std::optional<LoudnessMeter::Result> r = meter.Measure(path);
    ASSERT_TRUE(r);
    EXPECT_NEAR(r->lufs, ref.lufs, kToleranceDb);
    // The single highest inter-sample peak of broadband noise depends on each meter's own
    // oversampling filter (4 times here, 192 kHz in FFmpeg); on tones the two agree closely.
    const bool noise = QString(c.name).contains("noise") || QString(c.effects.join(' ')).contains("noise");
    EXPECT_NEAR(r->TruePeakDb(), ref.truePeakDb, noise ? kNoisePeakToleranceDb : kToleranceDb);
    if (!std::isnan(c.expectedLufs)) {
      EXPECT_NEAR(r->lufs, c.expectedLufs, kToleranceDb);
    }
    EXPECT_NEAR(r->Gain(), -18.0 - r->lufs, 1e-9);
  }
}

TEST_F(LoudnessMeterTest, AlbumIsTheSongsPlayedOneAfterTheOther) {
  const QString loud = Make("a.flac", {"synth", "5", "pinknoise", "vol", "0.5"});
  const QString quiet = Make("b.flac", {"synth", "5", "sine", "440", "vol", "0.05"});
  const QString joined = dir.path() + "/ab.wav";
  ASSERT_TRUE(RunTool("sox", {"-q", loud, quiet, joined}));
  const Reference ref = FfmpegR128(joined, dir.path());
  LoudnessMeter a, b;
  const auto ra = a.Measure(loud), rb = b.Measure(quiet);
  ASSERT_TRUE(ra && rb);
  const std::optional<LoudnessMeter::Result> album = LoudnessMeter::Joined({&a, &b});
  ASSERT_TRUE(album);
  EXPECT_NEAR(album->lufs, ref.lufs, kToleranceDb);
  EXPECT_DOUBLE_EQ(album->truePeak, std::max(ra->truePeak, rb->truePeak));
  // A meter that measured nothing (a song that did not decode) is left out.
  LoudnessMeter none;
  EXPECT_FALSE(none.Measure(dir.path() + "/missing.flac"));
  const auto same = LoudnessMeter::Joined({&a, &none, &b});
  ASSERT_TRUE(same);
  EXPECT_DOUBLE_EQ(same->lufs, album->lufs);
  EXPECT_FALSE(LoudnessMeter::Joined({&none}));
}

TEST_F(LoudnessMeterTest, SilenceHasNoLoudnessAndNoGain) {
  const QString path = Make("silence.wav", {"trim", "0", "3"});
  LoudnessMeter meter;
  const auto r = meter.Measure(path);
  ASSERT_TRUE(r);
  EXPECT_TRUE(std::isinf(r->lufs));
  EXPECT_EQ(r->Gain(), 0.0);
  EXPECT_EQ(r->truePeak, 0.0);
}

TEST_F(LoudnessMeterTest, CancelStopsTheMeasurement) {
  const QString path = Make("long.flac", {"synth", "30", "pinknoise"});
  std::atomic<bool> cancel{true};
  LoudnessMeter meter;
  EXPECT_FALSE(meter.Measure(path, &cancel));
  EXPECT_FALSE(LoudnessMeter::Joined({&meter}));
}
