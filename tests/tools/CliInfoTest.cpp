// sonvale-cli tags, lrc and art, run as a script would run them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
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
  EXPECT_EQ(r.json["Title"].toString().toStdString(), "hello world");  // as the tag writes it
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

  // Bilingual lyrics: each line's translations, and none on a line without.
  QTemporaryDir dir;
  QFile two(dir.filePath("two.lrc"));
  ASSERT_TRUE(two.open(QIODevice::WriteOnly));
  two.write("[offset:500]\n[00:01.50]\xe5\x8e\x9f\n[00:01.50]one\n[00:01.50]eins\n[00:03.50]plain\n");
  two.close();
  r = Cli({"lrc", two.fileName()});
  ASSERT_EQ(r.exitCode, 0);
  const QJsonArray twoLines = r.json["lines"].toArray();
  ASSERT_EQ(twoLines.size(), 3);
  EXPECT_EQ(twoLines[0]["text"].toString(), QString::fromUtf8("原"));
  EXPECT_DOUBLE_EQ(twoLines[0]["start"].toDouble(), 1.0);
  EXPECT_EQ(twoLines[0]["translations"].toArray(), (QJsonArray{"one", "eins"}));
  EXPECT_FALSE(twoLines[1].toObject().contains("translations"));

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

// An installed tool reads the code page of the player's own settings, not of its program folder.
TEST(CliInfo, LegacyTextFollowsTheCodePageOfTheUsersSettings) {
  QTemporaryDir home;
  QDir(home.path()).mkpath("config/sonvale");
  QFile ini(home.filePath("config/sonvale/Setting.ini"));
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("[Setting]\nCodePage=936\n");
  ini.close();
  QFile lrc(home.filePath("gbk.lrc"));
  ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
  lrc.write("[00:01.00]\xc4\xe3\xba\xc3\n");  // 你好 in GBK, other characters in Big5
  lrc.close();

  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("HOME", home.path());
  env.insert("XDG_CONFIG_HOME", home.filePath("config"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), {"lrc", lrc.fileName()});
  ASSERT_TRUE(p.waitForFinished(60000));
  const QJsonObject json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
  EXPECT_EQ(json["lines"].toArray()[0].toObject()["text"].toString(), QStringLiteral("你好"));
}

TEST(CliInfo, LrcSaysWhereTheLyricsCameFromAndGivesWordTimes) {
  const struct {
    QString file;
    const char* source;
    int count;
  } cases[] = {
      {kInfo + "basic.lrc", "file", 3},          {kInfo + "lyrics/sylt.mp3", "sylt", 2},
      {kInfo + "lyrics/uslt.mp3", "uslt", 2},    {kInfo + "lyrics/lyrics.ogg", "vorbis", 1},
      {kInfo + "lyrics/ape.mp3", "ape", 2},      {kInfo + "lyrics/lyrics.m4a", "mp4", 1},
      {kInfo + "lyrics/untimed.mp3", "uslt", 2},  // untimed text, shown as it stands
  };
  for (const auto& c : cases) {
    const CliRun r = Cli({"lrc", c.file});
    ASSERT_EQ(r.exitCode, 0) << c.file.toStdString();
    EXPECT_EQ(r.json["source"].toString().toStdString(), c.source) << c.file.toStdString();
    EXPECT_EQ(r.json["count"].toInt(), c.count) << c.file.toStdString();
  }
  const QJsonArray lines = Cli({"lrc", kInfo + "lyrics/uslt.mp3"}).json["lines"].toArray();
  ASSERT_EQ(lines.size(), 3);
  EXPECT_EQ(
      lines[0].toObject()["words"].toArray(),
      (QJsonArray{QJsonObject{{"start", 1}, {"text", "one"}}, QJsonObject{{"start", 2}, {"text", "two"}},
                  QJsonObject{{"start", 4}, {"text", "three"}}}));
  EXPECT_FALSE(lines[1].toObject().contains("words"));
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
  EXPECT_EQ(listed, 13);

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

namespace {

// The libraries the dynamic loader started for one run of the tool, by file name.
QStringList LoadedLibraries(const QStringList& args) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(SV_BIN_DIR "/sonvale-cli"), args);
  EXPECT_TRUE(p.waitForFinished(60000));
  QStringList names;
  for (const QString& line : QString::fromUtf8(p.readAllStandardError()).split('\n'))
    if (const int at = line.indexOf(QStringLiteral("calling init: ")); at >= 0)
      names << line.mid(at).section('/', -1);
  return names;
}

}  // namespace

// A command that draws nothing and plays nothing starts neither the graphics libraries nor SDL
// (with the display and sound-server libraries SDL links): most of a short command's time is
// the loading of libraries.
TEST(CliInfo, OnlyTheCommandThatDrawsLoadsTheGraphicsLibraries) {
  const QRegularExpression graphics(QStringLiteral("^lib(Qt6Gui|SDL2|X11|xcb|GL|EGL|wayland)"));
  const QStringList quiet[] = {{"tags", kInfo + "v23.mp3"},
                               {"probe", kInfo + "v23.mp3"},
                               {"lrc", kInfo + "basic.lrc"},
                               {"scan", kInfo}};
  for (const QStringList& args : quiet) {
    const QStringList loaded = LoadedLibraries(args);
    EXPECT_TRUE(loaded.contains(QStringLiteral("libQt6Core.so.6"))) << args.join(' ').toStdString();
    EXPECT_TRUE(loaded.filter(graphics).isEmpty())
        << args.join(' ').toStdString() << ": " << loaded.filter(graphics).join(' ').toStdString();
  }
  QTemporaryDir dir;
  const QStringList drawn = LoadedLibraries({"art", kInfo + "apic1.mp3", "--png", dir.filePath("a.png")});
  EXPECT_TRUE(drawn.contains(QStringLiteral("libQt6Gui.so.6"))) << drawn.join(' ').toStdString();
}

// FFmpeg's libraries (well over a hundred with theirs) start only for a song that the FFmpeg
// plug-in decodes, not for one that another plug-in or the player itself decodes.
TEST(CliInfo, OnlyASongOfItsFormatsStartsTheFfmpegPlugInsLibraries) {
  const QString avformat = QStringLiteral("libavformat.so");
  const struct {
    QString song;
    bool ffmpeg;
  } cases[] = {
      {kInfo + "tags.flac", false},
      {kInfo + "v23.mp3", false},
      {kInfo + "tags.ogg", false},
      {kInfo + "tags.m4a", true},
  };
  for (const auto& c : cases) {
    const QStringList loaded = LoadedLibraries({"tags", c.song});
    EXPECT_TRUE(loaded.contains(QStringLiteral("libQt6Core.so.6"))) << c.song.toStdString();
    EXPECT_EQ(!loaded.filter(avformat).isEmpty(), c.ffmpeg) << c.song.toStdString();
  }
}
