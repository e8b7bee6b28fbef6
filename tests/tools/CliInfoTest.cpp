// sonvale-cli tags, lrc and art, run as a script would run them.

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString kInfo = QStringLiteral(SV_TEST_DATA "/info/");

struct CliRun {
  int exitCode;
  QJsonObject json;
};

CliRun Cli(const QStringList& args) {
  QProcess p;
  p.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), args);
  EXPECT_TRUE(p.waitForFinished(60000));
  return {p.exitCode(), QJsonDocument::fromJson(p.readAllStandardOutput()).object()};
}

TEST(CliInfo, TagsLrcAndArt) {
  CliRun r = Cli({"tags", kInfo + "v23.mp3"});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.json["Title"].toString().toStdString(), "Hello World");
  EXPECT_EQ(r.json["Track"].toString().toStdString(), "07");
  EXPECT_TRUE(r.json["Tag"].toBool());
  EXPECT_TRUE(r.json["details"].toString().startsWith("MP3 :: 44.1KHz , "));
  EXPECT_EQ(r.json["length"].toString().toStdString(), "0:00");

  r = Cli({"tags", kInfo + "gone.ogg"});  // a missing song is what its row shows
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.json["Title"].toString().toStdString(), "gone");
  EXPECT_EQ(r.json["FileType"].toString().toStdString(), "OGG");

  r = Cli({"lrc", kInfo + "basic.lrc", "--at", "0.5", "2", "9", "4"});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.json["count"].toInt(), 3);
  EXPECT_EQ(r.json["lines"].toArray().size(), 4);
  EXPECT_EQ(r.json["current"].toArray(), (QJsonArray{-1, 0, 3, 1}));

  QTemporaryDir dir;
  const QString png = dir.filePath("area.png");
  r = Cli({"art", kInfo + "v23.mp3", "--png", png, "--size", "120", "120"});
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.json["source"].toString().toStdString(), "embedded");
  EXPECT_EQ(r.json["mime"].toString().toStdString(), "image/png");
  EXPECT_EQ(r.json["width"].toInt(), 300);
  EXPECT_EQ(r.json["height"].toInt(), 200);
  const QImage area(png);
  ASSERT_EQ(area.size(), QSize(120, 120));
  EXPECT_EQ(qBlue(area.pixel(60, 10)), 0);  // above the 120 x 80 picture
  EXPECT_GT(qBlue(area.pixel(60, 60)), 240);

  EXPECT_EQ(Cli({"art", kInfo + "missing.mp3"}).json["source"].toString().toStdString(), "none");
}

TEST(CliInfo, SeveralFilesGiveEachFilesOwnOutputInOrder) {
  const QString audio = QStringLiteral(SV_TEST_DATA "/audio/");
  struct Case {
    const char* command;
    QStringList files;
  } cases[] = {
      {"tags", {kInfo + "v23.mp3", kInfo + "gone.ogg", kInfo + "v1.mp3", kInfo + "tags.ogg"}},
      {"probe", {audio + "cbr.mp3", audio + "stereo44.wav", kInfo + "basic.lrc", audio + "mono48.ogg"}},
  };
  for (const Case& c : cases) {
    CliRun all = Cli(QStringList{c.command} + c.files);
    ASSERT_EQ(all.exitCode, 0) << c.command;
    const QJsonArray items = all.json["items"].toArray();
    ASSERT_EQ(items.size(), c.files.size()) << c.command;
    for (int i = 0; i < c.files.size(); ++i) {
      const CliRun one = Cli({c.command, c.files[i]});
      ASSERT_EQ(one.exitCode, 0);
      EXPECT_EQ(items[i].toObject(), one.json) << c.command << " " << c.files[i].toStdString();
    }
  }
  // One unreadable file is a bad input for the whole command, as it is alone.
  EXPECT_EQ(Cli({"probe", audio + "cbr.mp3", audio + "missing.wav"}).exitCode, 1);
}

TEST(CliInfo, WrongUsage) {
  EXPECT_EQ(Cli({"tags"}).exitCode, 2);
  EXPECT_EQ(Cli({"lrc", kInfo + "basic.lrc", "--at", "soon"}).exitCode, 2);
  EXPECT_EQ(Cli({"art", kInfo + "v23.mp3", "--size", "0", "5"}).exitCode, 2);
}

}  // namespace

TEST(CliInfo, TheStartUpProgramListsWhatTheCommandsModuleRuns) {
  QProcess help;
  help.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), {"--help"});
  ASSERT_TRUE(help.waitForFinished(60000));
  ASSERT_EQ(help.exitCode(), 0);
  // Every command --help lists is known to the module, with the same arguments: run bare, it
  // answers with its own usage line.
  const QString text = QString::fromUtf8(help.readAllStandardOutput());
  int listed = 0;
  for (const QString& line : text.mid(text.indexOf("\ncommands:\n")).split('\n')) {
    if (!line.startsWith("  ")) continue;
    QStringList words = line.trimmed().split(' ');
    QStringList name{words.takeFirst()};
    if (name[0] == "db") name << words.takeFirst();
    QProcess bare;
    bare.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), name);
    ASSERT_TRUE(bare.waitForFinished(60000));
    EXPECT_EQ(bare.exitCode(), 2) << line.toStdString();
    EXPECT_TRUE(QString::fromUtf8(bare.readAllStandardError())
                    .contains("usage: sonvale-cli " + line.trimmed() + "\n"))
        << line.toStdString();
    ++listed;
  }
  EXPECT_EQ(listed, 10);

  // Alone, without the module beside it, the program still answers what needs no command.
  QTemporaryDir dir;
  const QString alone = dir.filePath("sonvale-cli");
  ASSERT_TRUE(QFile::copy(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), alone));
  struct Case {
    QStringList args;
    int exitCode;
    const char* out;
  } cases[] = {
      {{"--help"}, 0, "usage: sonvale-cli COMMAND"},
      {{"--version"}, 0, "sonvale-cli "},
      {{}, 2, ""},
      {{"tags", kInfo + "v23.mp3"}, 1, ""},  // a command needs the module
  };
  for (const Case& c : cases) {
    QProcess p;
    p.start(alone, c.args);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), c.exitCode) << c.args.join(' ').toStdString();
    EXPECT_TRUE(p.readAllStandardOutput().startsWith(c.out)) << c.args.join(' ').toStdString();
  }
}
