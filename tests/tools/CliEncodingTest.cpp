// sonvale-cli says which legacy encoding it read a text in, and how sure it is.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

namespace {

const QString kLegacy = QStringLiteral(SV_TEST_DATA "/platform/legacy/");

// Runs the tool with a home of its own, whose settings leave CodePage out.
QJsonObject Cli(const QTemporaryDir& home, const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  env.insert("XDG_DATA_HOME", home.filePath("data"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), args);
  EXPECT_TRUE(p.waitForFinished(60000));
  EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
  return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

// A short MP3 whose ID3v1 tag holds 晴天 / 周杰伦 / 叶惠美 in GBK.
QString GbkTaggedSong(const QTemporaryDir& dir) {
  QFile in(QStringLiteral(SV_TEST_DATA "/audio/plain22.mp3"));
  EXPECT_TRUE(in.open(QIODevice::ReadOnly));
  QByteArray bytes = in.readAll();
  bytes.chop(128);
  auto field = [](const QByteArray& b) { return b + QByteArray(30 - b.size(), '\0'); };
  bytes += "TAG" + field("\xC7\xE7\xCC\xEC") + field("\xD6\xDC\xBD\xDC\xC2\xD7") +
           field("\xD2\xB6\xBB\xDD\xC3\xC0") + "2003" + field({}) + '\xFF';
  const QString path = dir.filePath("gbk.mp3");
  QFile out(path);
  EXPECT_TRUE(out.open(QIODevice::WriteOnly));
  out.write(bytes);
  return path;
}

}  // namespace

TEST(CliEncoding, TagsLrcAndAddReportTheEncodingTheyRead) {
  QTemporaryDir home;
  QDir(home.path()).mkpath("config/sonvale");

  QJsonObject tags = Cli(home, {"tags", GbkTaggedSong(home)});
  EXPECT_EQ(tags["Title"].toString(), QStringLiteral("晴天"));
  EXPECT_EQ(tags["Artist"].toString(), QStringLiteral("周杰伦"));
  EXPECT_EQ(tags["encoding"].toString(), QStringLiteral("GB18030"));
  EXPECT_GT(tags["confidence"].toDouble(), 0.0);
  EXPECT_LE(tags["confidence"].toDouble(), 1.0);

  const QJsonObject lrc = Cli(home, {"lrc", kLegacy + "gb18030-river.lrc"});
  EXPECT_EQ(lrc["lines"].toArray()[0].toObject()["text"].toString(), QStringLiteral("沿着江边的小路走回家"));
  EXPECT_EQ(lrc["encoding"].toString(), QStringLiteral("GB18030"));
  EXPECT_GT(lrc["confidence"].toDouble(), 0.5);

  const QJsonObject add = Cli(home, {"add", kLegacy + "big5-album.cue", kLegacy + "shift-jis-album.cue"});
  EXPECT_EQ(add["encoding"].toString(), QStringLiteral("Big5"));
  const QJsonArray each = add["encodings"].toArray();
  ASSERT_EQ(each.size(), 2);
  EXPECT_EQ(each[1].toObject()["encoding"].toString(), QStringLiteral("Shift-JIS"));
  EXPECT_EQ(add["items"].toArray()[0].toObject()["Title"].toString(), QStringLiteral("我的地盤"));

  // Text that was never legacy says nothing about an encoding.
  const QJsonObject plain = Cli(home, {"tags", QStringLiteral(SV_TEST_DATA "/info/v23.mp3")});
  EXPECT_FALSE(plain.contains("encoding"));
}
