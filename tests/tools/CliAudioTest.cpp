#include <gtest/gtest.h>
#include <taglib/flacfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QString kData = QStringLiteral(SV_TEST_DATA "/plugins");

struct CliRun {
  int exitCode = -1;
  QJsonObject json;
  QByteArray err;
};

CliRun Cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), args);
  CliRun r;
  if (!p.waitForFinished(60000)) return r;
  r.exitCode = p.exitCode();
  r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  r.err = p.readAllStandardError();
  return r;
}

// The 16-bit samples of a 44100 Hz stereo WAV that render wrote, after checking its header.
std::vector<std::int16_t> WavSamples(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  const QByteArray d = f.readAll();
  EXPECT_GE(d.size(), 44);
  if (d.size() < 44) return {};
  const char* h = d.constData();
  EXPECT_EQ(QByteArray(h, 4), "RIFF");
  EXPECT_EQ(QByteArray(h + 8, 8), "WAVEfmt ");
  EXPECT_EQ(qFromLittleEndian<quint16>(h + 22), 2);
  EXPECT_EQ(qFromLittleEndian<quint32>(h + 24), 44100u);
  EXPECT_EQ(qFromLittleEndian<quint16>(h + 34), 16);
  EXPECT_EQ(qFromLittleEndian<quint32>(h + 40), quint32(d.size() - 44));
  std::vector<std::int16_t> s(size_t(d.size() - 44) / 2);
  for (size_t i = 0; i < s.size(); ++i) s[i] = qFromLittleEndian<qint16>(h + 44 + 2 * i);
  return s;
}

}  // namespace

TEST(CliProbe, ReportsPluginFormatsInTheCommonByteUnit) {
  struct Case {
    const char* file;
    qint64 bytes;
    double seconds;
    int freq, channels;
  };
  for (const Case& c :
       {Case{"ramp.flac", 44100, 0.25, 44100, 2}, Case{"ramp48m.flac", 17640, 0.1, 48000, 1},
        Case{"sine.m4a", 88200, 0.5, 44100, 2}, Case{"ramp.m4a", 44100, 0.25, 44100, 2},
        Case{"sine.opus", 88200, 0.5, 48000, 2}, Case{"ramp1k.wv", 4000, 1000 / 44100.0, 44100, 2},
        Case{"ramp1k.aiff", 4000, 1000 / 44100.0, 44100, 2}}) {
    CliRun r = Cli({"probe", kData + "/" + c.file});
    ASSERT_EQ(r.exitCode, 0) << c.file << r.err.constData();
    EXPECT_EQ(r.json["decodable"], true);
    EXPECT_EQ(r.json["length_bytes"].toInteger(), c.bytes) << c.file;
    EXPECT_DOUBLE_EQ(r.json["seconds"].toDouble(), c.seconds);
    EXPECT_EQ(r.json["freq"].toInt(), c.freq);
    EXPECT_EQ(r.json["channels"].toInt(), c.channels);
    EXPECT_EQ(r.json["file_size"].toInteger(), QFileInfo(kData + "/" + c.file).size());
  }
}

TEST(CliProbe, UndecodableMissingAndWrongUsage) {
  CliRun noise = Cli({"probe", kData + "/noise.mp3"});
  EXPECT_EQ(noise.exitCode, 0);
  EXPECT_EQ(noise.json, (QJsonObject{{"decodable", false}}));
  EXPECT_EQ(Cli({"probe", kData + "/missing.flac"}).exitCode, 1);
  EXPECT_EQ(Cli({"probe"}).exitCode, 2);
}

TEST(CliRender, ByteRangeAndVolumeAreExactToTheSample) {
  QTemporaryDir tmp;
  const QString out = tmp.filePath("out.wav");
  // marker.flac is silent but for frames 441000..441099 at half scale: start 10 frames before.
  CliRun r = Cli(
      {"render", kData + "/marker.flac", out, "--from", "1763960", "--to", "1764400", "--volume", "5000"});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_EQ(r.json, (QJsonObject{{"bytes", 440}}));
  std::vector<std::int16_t> s = WavSamples(out);
  ASSERT_EQ(s.size(), 220u);
  for (size_t i = 0; i < 20; ++i) EXPECT_EQ(s[i], 0) << i;
  for (size_t i = 20; i < 220; ++i) EXPECT_NEAR(s[i], 8192, 1) << i;

  // The whole file without options: every frame of the ramp, left = frame number.
  r = Cli({"render", kData + "/ramp.flac", out});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_EQ(r.json["bytes"].toInteger(), 44100);
  s = WavSamples(out);
  ASSERT_EQ(s.size(), 22050u);
  for (size_t i = 0; i < s.size() / 2; i += 1001) EXPECT_NEAR(s[2 * i], int(i), 1) << i;
}

TEST(CliRender, EqualiserPresetChangesTheSoundAndOffLeavesIt) {
  QTemporaryDir tmp;
  auto rendered = [&](const QStringList& extra) {
    const QString out = tmp.filePath("eq.wav");
    CliRun r = Cli(QStringList{"render", kData + "/sine.m4a", out} + extra);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return WavSamples(out);
  };
  const auto dry = rendered({});
  ASSERT_EQ(dry.size(), 44100u);
  EXPECT_EQ(rendered({"--eq", "1"}), dry);
  // "歌劇" lifts 1 kHz, the fixture's tone, by several dB.
  auto peak = [](const std::vector<std::int16_t>& s) {
    int m = 0;
    for (size_t i = 4410; i < s.size(); ++i) m = std::max(m, std::abs(int(s[i])));
    return m;
  };
  EXPECT_GT(peak(rendered({"--eq", "12"})), peak(dry) * 1.3);
}

TEST(CliRender, BadArgumentsAndInputs) {
  QTemporaryDir tmp;
  const QString out = tmp.filePath("x.wav");
  const QString song = kData + "/ramp.flac";
  for (const QStringList& args :
       {QStringList{"render", song}, QStringList{"render", song, out, "--eq", "13"},
        QStringList{"render", song, out, "--eq", "0"}, QStringList{"render", song, out, "--volume", "x"},
        QStringList{"render", song, out, "--from", "800", "--to", "400"},
        QStringList{"render", song, out, "--bogus"}})
    EXPECT_EQ(Cli(args).exitCode, 2) << qPrintable(args.join(' '));
  EXPECT_EQ(Cli({"render", kData + "/noise.mp3", out}).exitCode, 1);
  EXPECT_EQ(Cli({"render", song, tmp.filePath("no/such/folder/x.wav")}).exitCode, 1);
}

TEST(CliReplayGain, TagsReportTheGainsAndRenderAppliesThemByMode) {
  QTemporaryDir dir;
  const QString song = dir.filePath("song.flac");
  ASSERT_TRUE(QFile::copy(QStringLiteral(SV_TEST_DATA "/audio/gapless/a.flac"), song));
  QFile(song).setPermissions(QFile::ReadOwner | QFile::WriteOwner);

  const CliRun untagged = Cli({"tags", song});
  ASSERT_EQ(untagged.exitCode, 0) << untagged.err.constData();
  const QJsonObject none = untagged.json.value("replaygain").toObject();
  for (const char* key : {"track_gain", "track_peak", "album_gain", "album_peak"})
    EXPECT_TRUE(none.value(key).isNull()) << key;

  {
    TagLib::FLAC::File f(QFile::encodeName(song).constData());
    TagLib::Ogg::XiphComment* x = f.xiphComment(true);
    x->addField("REPLAYGAIN_TRACK_GAIN", "-6.02 dB");
    x->addField("REPLAYGAIN_TRACK_PEAK", "0.5");
    x->addField("REPLAYGAIN_ALBUM_GAIN", "+1.5 dB");
    x->addField("REPLAYGAIN_ALBUM_PEAK", "0.8");
    ASSERT_TRUE(f.save());
  }
  const CliRun tagged = Cli({"tags", song});
  const QJsonObject gain = tagged.json.value("replaygain").toObject();
  EXPECT_DOUBLE_EQ(gain.value("track_gain").toDouble(), -6.02);
  EXPECT_DOUBLE_EQ(gain.value("track_peak").toDouble(), 0.5);
  EXPECT_DOUBLE_EQ(gain.value("album_gain").toDouble(), 1.5);
  EXPECT_DOUBLE_EQ(gain.value("album_peak").toDouble(), 0.8);

  auto render = [&](const QStringList& extra) {
    const QString out = dir.filePath(QStringLiteral("out%1.wav").arg(extra.join("")));
    const CliRun r = Cli(QStringList{"render", song, out} + extra);
    EXPECT_EQ(r.exitCode, 0) << r.err.constData();
    return WavSamples(out);
  };
  auto rms = [](const std::vector<std::int16_t>& s) {
    double sum = 0;
    for (std::int16_t v : s) sum += double(v) * v;
    return std::sqrt(sum / double(std::max<std::size_t>(1, s.size())));
  };
  const std::vector<std::int16_t> plain = render({});
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(render({"--replaygain", "off"}), plain);  // off is today's output, bit for bit
  EXPECT_NEAR(20 * std::log10(rms(render({"--replaygain", "track"})) / rms(plain)), -6.02, 0.1);
  // +1.5 dB stays under the album peak's limit of 1 / 0.8.
  EXPECT_NEAR(20 * std::log10(rms(render({"--replaygain", "album"})) / rms(plain)), 1.5, 0.1);
  EXPECT_EQ(Cli({"render", song, dir.filePath("x.wav"), "--replaygain", "loud"}).exitCode, 2);
}
