// sonvale-cli loudness and tag: the measured figures and the written tags, through the tool.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

namespace {

struct CliRun {
  int exitCode = -1;
  QJsonObject json;
  QByteArray err;
};

CliRun RunProgram(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  CliRun r;
  if (!p.waitForFinished(60000)) return r;
  r.exitCode = p.exitCode();
  r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  r.err = p.readAllStandardError();
  return r;
}

CliRun Cli(const QStringList& args) { return RunProgram(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), args); }

QString Sine(const QTemporaryDir& dir, const char* name, double amplitude, double seconds) {
  const QString path = dir.path() + "/" + name;
  QProcess p;
  p.start("sox", {"-q", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth",
                  QString::number(seconds), "sine", "1000", "vol", QString::number(amplitude)});
  return p.waitForFinished(60000) && p.exitCode() == 0 ? path : QString();
}

QByteArray Bytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

TEST(CliLoudness, SongsAndTheirAlbumAgainstTheReference) {
  QTemporaryDir dir;
  // Stereo 1 kHz sines of amplitude 0.5 and 0.05: -6.02 and -26.02 LUFS.
  const QString loud = Sine(dir, "loud.flac", 0.5, 4), quiet = Sine(dir, "quiet.wav", 0.05, 4);
  const CliRun r = Cli({"loudness", loud, quiet});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  const QJsonArray items = r.json["items"].toArray();
  ASSERT_EQ(items.size(), 2);
  const double lufs[] = {-6.02, -26.02};
  for (int i = 0; i < 2; ++i) {
    const QJsonObject o = items[i].toObject();
    EXPECT_NEAR(o["lufs"].toDouble(), lufs[i], 0.05);
    EXPECT_NEAR(o["track_gain"].toDouble(), -18 - o["lufs"].toDouble(), 1e-9);
    EXPECT_NEAR(o["true_peak"].toDouble(), 20 * std::log10(o["track_peak"].toDouble()), 1e-9);
  }
  EXPECT_NEAR(items[0].toObject()["track_peak"].toDouble(), 0.5, 0.01);
  // Equal lengths: the quiet song's blocks fall below the relative gate, the album is the loud one.
  const QJsonObject album = r.json["album"].toObject();
  EXPECT_NEAR(album["lufs"].toDouble(), -6.02, 0.05);
  EXPECT_NEAR(album["album_gain"].toDouble(), -18 + 6.02, 0.05);
  EXPECT_DOUBLE_EQ(album["album_peak"].toDouble(), items[0].toObject()["track_peak"].toDouble());

  EXPECT_EQ(Cli({"loudness"}).exitCode, 2);
  EXPECT_EQ(Cli({"loudness", dir.path() + "/missing.flac"}).exitCode, 1);
  QFile junk(dir.path() + "/junk.mp3");
  ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
  junk.write(QByteArray(5000, 'j'));
  junk.close();
  EXPECT_EQ(Cli({"loudness", junk.fileName()}).exitCode, 1);
}

TEST(CliTag, WritesTheKeysAndPrintsTheRecordAfter) {
  QTemporaryDir dir;
  const QString song = Sine(dir, "song.flac", 0.3, 1);
  const CliRun r = Cli({"tag", song, "--set", "title=晴天", "--set", "artist=周杰倫", "--set", "album=葉惠美",
                        "--set", "track=1", "--set", "year=2003", "--set", "lyrics=故事的小黃花"});
  ASSERT_EQ(r.exitCode, 0) << r.err.constData();
  EXPECT_EQ(r.json["Title"].toString(), QStringLiteral("晴天"));
  EXPECT_EQ(r.json["Artist"].toString(), QStringLiteral("周杰倫"));
  EXPECT_EQ(r.json["Album"].toString(), QStringLiteral("葉惠美"));
  EXPECT_EQ(r.json["File"].toString(), song);
  const CliRun tags = Cli({"tags", song});
  EXPECT_EQ(tags.json["Year"], r.json["Year"]);
  const CliRun lrc = Cli({"lrc", song});
  EXPECT_EQ(lrc.json["source"].toString(), QStringLiteral("vorbis"));

  for (const QStringList& args : {QStringList{"tag", song}, QStringList{"tag", song, "--set", "mood=happy"},
                                  QStringList{"tag", song, "--set"}, QStringList{"tag", "--set", "title=x"}})
    EXPECT_EQ(Cli(args).exitCode, 2) << args.join(' ').toStdString();
}

TEST(CliTag, AFullDiskOrAReadOnlySongIsReportedAndTheSongStaysWhole) {
  QTemporaryDir dir;
  const QString song = Sine(dir, "song.flac", 0.3, 1);
  const QByteArray original = Bytes(song);
  const QString lyrics = QStringLiteral("lyrics=") + QString(30000, QLatin1Char('y'));
  // The copy fits under the limit; the grown tag does not.
  const CliRun full = RunProgram("prlimit", {QStringLiteral("--fsize=%1").arg(original.size() + 4096),
                                             SV_BIN_DIR "/sonvale-cli", "tag", song, "--set", lyrics});
  EXPECT_EQ(full.exitCode, 1);
  EXPECT_TRUE(full.err.contains("File too large")) << full.err.constData();
  EXPECT_EQ(Bytes(song), original);

  ASSERT_EQ(::chmod(QFile::encodeName(song).constData(), 0444), 0);
  const CliRun readOnly = Cli({"tag", song, "--set", "title=x"});
  EXPECT_EQ(readOnly.exitCode, 1);
  EXPECT_TRUE(readOnly.err.contains("read-only")) << readOnly.err.constData();
  EXPECT_EQ(Bytes(song), original);
}
