// sonvale-cli's storage commands, run as the scripts run them.

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

namespace {

struct CliRun {
  int code = -1;
  QJsonObject json;
  QByteArray err;
};

CliRun Cli(const QStringList& args, const QString& cwd) {
  QProcess p;
  p.setWorkingDirectory(cwd);
  p.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), args);
  p.waitForFinished(60000);
  CliRun r;
  r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  r.err = p.readAllStandardError();
  return r;
}

QStringList FilesOf(const QJsonArray& items) {
  QStringList out;
  for (const QJsonValue& v : items) out << v.toObject().value("File").toString();
  return out;
}

class CliStorage : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    QDir().mkpath(root + "/m/A");
    ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/storage/short.wav", root + "/m/a.wav"));
    ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/storage/stereo.wav", root + "/m/A/b.WAV"));
    QFile t(root + "/m/readme.txt");
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
  }
  QTemporaryDir dir;
  QString root;
};

TEST_F(CliStorage, AddDroppedAndPicked) {
  const CliRun dropped = Cli({"add", "m", "m/readme.txt"}, root);
  ASSERT_EQ(dropped.code, 0) << dropped.err.toStdString();
  EXPECT_EQ(FilesOf(dropped.json["items"].toArray()), QStringList({root + "/m/a.wav", root + "/m/A/b.WAV"}));
  const CliRun picked = Cli({"add", "--picked", "m/readme.txt"}, root);
  EXPECT_EQ(FilesOf(picked.json["items"].toArray()), QStringList({root + "/m/readme.txt"}));
  EXPECT_EQ(Cli({"add"}, root).code, 2);
}

TEST_F(CliStorage, WriteDumpExportRoundTrip) {
  const QJsonObject doc{
      {"active", 1},
      {"playlists",
       QJsonArray{QJsonObject{
           {"title", "one"},
           {"playing", 1},
           {"items",
            QJsonArray{QJsonObject{{"File", root + "/gone.mp3"}},
                       QJsonObject{{"File", root + "/m/a.wav"}, {"Time", 441000}, {"FullTitle", "T"}}}}}}}};
  QFile f(root + "/doc.json");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QJsonDocument(doc).toJson());
  f.close();
  const CliRun w = Cli({"db", "write", "doc.json", "Database.db"}, root);
  ASSERT_EQ(w.code, 0) << w.err.toStdString();
  EXPECT_EQ(w.json["playlists"].toInt(), 1);

  const CliRun kept = Cli({"db", "dump", "Database.db", "--keep-missing"}, root);
  EXPECT_EQ(kept.json["active"].toInt(), 1);
  const QJsonObject pl = kept.json["playlists"].toArray()[0].toObject();
  EXPECT_EQ(pl["title"].toString(), "one");
  EXPECT_EQ(pl["playing"].toInt(), 1);
  EXPECT_EQ(FilesOf(pl["items"].toArray()).size(), 2);

  const CliRun dropped = Cli({"db", "dump", "Database.db"}, root);
  const QJsonObject pd = dropped.json["playlists"].toArray()[0].toObject();
  EXPECT_EQ(FilesOf(pd["items"].toArray()), QStringList({root + "/m/a.wav"}));
  EXPECT_EQ(pd["playing"].toInt(), -1);  // position 1 is gone with the missing song

  const CliRun e = Cli({"export", "Database.db", "m/list.m3u8"}, root);
  EXPECT_TRUE(e.json["written"].toBool());
  QFile out(root + "/m/list.m3u8");
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:2,T\r\na.wav");
  // A .json source is taken as it stands: the missing song is exported too.
  Cli({"export", "doc.json", "all.m3u8"}, root);
  QFile all(root + "/all.m3u8");
  ASSERT_TRUE(all.open(QIODevice::ReadOnly));
  EXPECT_TRUE(all.readAll().contains("gone.mp3"));

  EXPECT_EQ(Cli({"db", "dump", "missing.db"}, root).code, 1);
  EXPECT_EQ(Cli({"export", "Database.db", "x.m3u8", "--playlist", "3"}, root).code, 1);
  EXPECT_EQ(Cli({"db", "write", "Database.db", "x.db"}, root).code, 1);  // not JSON
}

TEST_F(CliStorage, DbWriteRefusesNumbersTheFieldsCannotHold) {
  struct Case {
    const char* field;
    double value;
    int code;
  } cases[] = {
      {"FileSize", 3e9, 1},        {"Offset", -2147483649.0, 1},
      {"Rating", 32768, 1},        {"BitRate", -40000, 1},
      {"Time", 1e39, 1},           {"Tinte5", 1e300, 1},
      {"FileSize", 2147483647, 0}, {"Rating", -32768.5, 0},
      {"Time", 3.4e38, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.value));
    const QJsonObject doc{
        {"playlists", QJsonArray{QJsonObject{
                          {"items", QJsonArray{QJsonObject{{"File", "/a.mp3"}},
                                               QJsonObject{{"File", "/b.mp3"}, {c.field, c.value}}}}}}}};
    QFile f(root + "/range.json");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(QJsonDocument(doc).toJson());
    f.close();
    QFile::remove(root + "/range.db");
    const CliRun w = Cli({"db", "write", "range.json", "range.db"}, root);
    EXPECT_EQ(w.code, c.code) << w.err.toStdString();
    EXPECT_EQ(QFile::exists(root + "/range.db"), c.code == 0);
    if (c.code != 0) {
      EXPECT_TRUE(w.err.contains(c.field)) << w.err.toStdString();
    }
  }
}

TEST_F(CliStorage, PluginFolderAndPlaylistChoice) {
  // Only the plug-ins make .flac a song: the default folder is the one beside the executable.
  QFile(root + "/x.flac").open(QIODevice::WriteOnly);
  QDir().mkpath(root + "/noplugins");
  EXPECT_EQ(FilesOf(Cli({"add", "x.flac"}, root).json["items"].toArray()), QStringList({root + "/x.flac"}));
  EXPECT_TRUE(Cli({"add", "--plugins", "noplugins", "x.flac"}, root).json["items"].toArray().isEmpty());

  const QJsonObject doc{
      {"playlists", QJsonArray{QJsonObject{{"items", QJsonArray{QJsonObject{{"File", "/a/one"}}}}},
                               QJsonObject{{"items", QJsonArray{QJsonObject{{"File", "/a/two"}}}}}}}};
  QFile f(root + "/two.json");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QJsonDocument(doc).toJson());
  f.close();
  const CliRun e = Cli({"export", "two.json", "no/such/list.m3u8", "--playlist", "1"}, root);
  ASSERT_EQ(e.code, 0) << e.err.toStdString();
  EXPECT_FALSE(e.json["written"].toBool());  // the folder is missing: nothing written, no failure
  ASSERT_TRUE(Cli({"export", "two.json", "list.m3u8", "--playlist", "1"}, root).json["written"].toBool());
  QFile out(root + "/list.m3u8");
  ASSERT_TRUE(out.open(QIODevice::ReadOnly));
  EXPECT_EQ(out.readAll(), "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:0,\r\n/a/two");
  EXPECT_EQ(Cli({"export", "two.json", "list.m3u8", "--playlist", "x"}, root).code, 2);
}

TEST_F(CliStorage, Scan) {
  const CliRun r = Cli({"scan", "m", ".*\\.WAV"}, root);
  ASSERT_EQ(r.code, 0);
  EXPECT_EQ(r.json["files"].toArray().size(), 2);
  EXPECT_EQ(r.json["folders"].toArray()[0].toString(), root + "/m");
  const CliRun flat = Cli({"scan", "m/", "--flat"}, root);
  EXPECT_EQ(flat.json["files"].toArray().size(), 2);  // a.wav and readme.txt, not A/b.WAV
}

TEST_F(CliStorage, SearchPrintsTheRowsThePlayersFilterKeeps) {
  // The songs exist: loading a database drops the missing ones, as the player does. The filter
  // reads the path too, so their folder's random name must not hold a text searched for below.
  std::unique_ptr<QTemporaryDir> songs;
  do songs = std::make_unique<QTemporaryDir>();
  while (songs->path().toLower().contains("zjl") || songs->path().toLower().contains("hello"));
  auto item = [&songs](const char* title, const char* artist) {
    const QString file = songs->path() + "/" + QString::fromUtf8(title) + ".mp3";
    QFile(file).open(QIODevice::WriteOnly);
    return QJsonObject{
        {"File", file}, {"Title", QString::fromUtf8(title)}, {"Artist", QString::fromUtf8(artist)}};
  };
  const QJsonObject doc{
      {"playlists",
       QJsonArray{QJsonObject{{"items", QJsonArray{item("x", "y")}}},
                  QJsonObject{{"items", QJsonArray{item("稻香", "周杰倫"), item("Hello", "Adele"),
                                                   item("后来", "刘若英"), item("晴天", "周杰伦")}}}}}};
  QFile f(root + "/doc.json");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QJsonDocument(doc).toJson());
  f.close();
  ASSERT_EQ(Cli({"db", "write", "doc.json", "Database.db"}, root).code, 0);
  const struct {
    const char* text;
    QJsonArray rows;
  } cases[] = {
      {"zjl", {0, 3}}, {"後來", {2}}, {"HELLO", {1}}, {"", {0, 1, 2, 3}}, {"nothing", {}},
  };
  for (const auto& c : cases)
    for (const char* source : {"doc.json", "Database.db"}) {
      const CliRun r = Cli({"search", source, QString::fromUtf8(c.text), "--playlist", "1"}, root);
      ASSERT_EQ(r.code, 0) << r.err.toStdString();
      EXPECT_EQ(r.json["rows"].toArray(), c.rows) << c.text << " in " << source;
    }
  EXPECT_EQ(Cli({"search", "doc.json", "x"}, root).json["rows"].toArray(), QJsonArray{0});  // playlist 0
  EXPECT_EQ(Cli({"search", "doc.json", "x", "--playlist", "2"}, root).code, 1);
  EXPECT_EQ(Cli({"search", "doc.json"}, root).code, 2);
}

}  // namespace
