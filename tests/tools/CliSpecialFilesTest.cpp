// sonvale-cli on files that are not what their names claim, and on songs whose drive is gone.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct CliRun {
  bool finished = false;
  int code = -1;
  QJsonObject json;
};

// A hang is the fault looked for: the run is given a generous time and then stopped.
CliRun Cli(const QStringList& args, const QString& cwd = QString()) {
  QProcess p;
  if (!cwd.isEmpty()) p.setWorkingDirectory(cwd);
  p.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), args);
  CliRun r;
  r.finished = p.waitForFinished(20000);
  if (!r.finished) {
    p.kill();
    p.waitForFinished();
    return r;
  }
  r.code = p.exitCode();
  r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  return r;
}

bool Fifo(const QString& path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }

QStringList FilesOf(const QJsonArray& items) {
  QStringList out;
  for (const QJsonValue& v : items) out << v.toObject().value("File").toString();
  return out;
}

}  // namespace

// A FIFO or a device where a song, picture, lyrics file or playlist should be counts as missing,
// and every command returns.
TEST(CliSpecialFiles, FifosAndDevicesCountAsMissing) {
  QTemporaryDir dir;
  const QString d = dir.path();
  ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/info/v23.mp3", d + "/song.mp3"));
  ASSERT_TRUE(Fifo(d + "/cover.jpg"));
  ASSERT_TRUE(Fifo(d + "/song.lrc"));
  ASSERT_TRUE(QFile::link("/dev/zero", d + "/zero.mp3"));
  for (const char* list : {"list.m3u", "list.pls", "sheet.cue", "Database.db"})
    ASSERT_TRUE(Fifo(d + '/' + list));

  // The FIFO cover is passed over for the song's own picture.
  CliRun r = Cli({"art", d + "/song.mp3"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.json["source"].toString(), "embedded");
  r = Cli({"lrc", d + "/song.mp3"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.json["count"].toInt(), 0);
  r = Cli({"tags", d + "/song.mp3"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.json["Title"].toString(), "hello world");

  r = Cli({"art", d + "/zero.mp3"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.json["source"].toString(), "none");
  r = Cli({"tags", d + "/zero.mp3"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.json["Time"].toDouble(), 0);
  r = Cli({"probe", d + "/zero.mp3"});
  ASSERT_TRUE(r.finished);
  EXPECT_FALSE(r.json["decodable"].toBool());

  for (const char* list : {"list.m3u", "list.pls", "sheet.cue"}) {
    SCOPED_TRACE(list);
    r = Cli({"add", d + '/' + list});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.json["items"].toArray().isEmpty());
  }
  r = Cli({"db", "dump", d + "/Database.db"});
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.code, 1);
}

// A lyrics file or playlist beyond 16 MB is not what it claims and is not read at all.
TEST(CliSpecialFiles, OversizedTextFilesAreRefused) {
  QTemporaryDir dir;
  const QString d = dir.path();
  ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/info/v23.mp3", d + "/song.mp3"));
  const QByteArray lrc = "[00:01.00]line\r\n";
  const QByteArray m3u = "song.mp3\r\n";
  for (qint64 size : {qint64(16) << 20, (qint64(16) << 20) + 1}) {
    SCOPED_TRACE(size);
    const bool within = size <= (qint64(16) << 20);
    for (const auto& [name, text] : {std::pair{"song.lrc", lrc}, std::pair{"list.m3u", m3u}}) {
      QFile f(d + '/' + name);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(text);
      ASSERT_TRUE(f.resize(size));  // the rest is a hole of NUL bytes: cheap however large
    }
    CliRun r = Cli({"lrc", d + "/song.mp3"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.json["count"].toInt() > 0, within);
    r = Cli({"add", d + "/list.m3u"});
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(FilesOf(r.json["items"].toArray()).contains(d + "/song.mp3"), within);
  }
}

// A song whose file is gone is dropped only when its folder is still there; with the folder gone
// too (a drive not mounted) it stays.
TEST(CliSpecialFiles, DbDumpKeepsSongsOfAMissingFolder) {
  QTemporaryDir dir;
  const QString d = dir.path();
  ASSERT_TRUE(QDir().mkpath(d + "/here"));
  ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/storage/short.wav", d + "/here/a.wav"));
  ASSERT_TRUE(Fifo(d + "/here/fifo.wav"));
  const struct {
    QString file;
    bool kept;
  } cases[] = {
      {d + "/here/a.wav", true},       // there
      {d + "/here/gone.wav", false},   // gone from a folder that is there
      {d + "/here/fifo.wav", false},   // not a song file
      {d + "/unplugged/b.wav", true},  // the folder is gone too
      {"/media/no-such-drive/c.wav", true},
  };
  QJsonArray items;
  QStringList kept;
  for (const auto& c : cases) {
    items.append(QJsonObject{{"File", c.file}});
    if (c.kept) kept << c.file;
  }
  QFile f(d + "/doc.json");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(QJsonDocument(QJsonObject{{"playlists", QJsonArray{QJsonObject{{"title", "t"}, {"items", items}}}}})
              .toJson());
  f.close();
  ASSERT_EQ(Cli({"db", "write", "doc.json", "Database.db"}, d).code, 0);
  const CliRun r = Cli({"db", "dump", "Database.db"}, d);
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(FilesOf(r.json["playlists"].toArray()[0].toObject()["items"].toArray()), kept);
}
