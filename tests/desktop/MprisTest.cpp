// The real player on a private session bus, driven and read with playerctl and dbus-send, as a
// desktop's media keys and now-playing widgets reach it.

#include <stdio.h>
#include <unistd.h>

#include <QRegularExpression>

#include "DesktopSupport.h"
#include "app/Settings.h"

namespace {

class Mpris : public desktop::PlayerCopy {
 protected:
  void SetUp() override {
    PlayerCopy::SetUp();
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    // Relative to the caller's folder, which is not the player's.
    player = Launch({"01 alpha.wav", "./02 beta.wav", "../music/03 gamma.wav"}, root + "/music");
    ASSERT_TRUE(WaitFor("status", "Playing")) << "the player never appeared on the bus";
  }

  QString Ctl(const QStringList& args) { return Run("playerctl", QStringList{"-p", "sonvale"} + args); }
  bool WaitFor(const QString& query, const QString& want, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
      if (Ctl(query.split(' ')) == want) return true;
      QTest::qWait(50);
    }
    return false;
  }
  // playerctl quotes object paths.
  QString Meta(const QString& key) { return Ctl({"metadata", key}).remove('\''); }
  double Position() { return Ctl({"position"}).toDouble(); }
  // The settings file as another reader sees it.
  QString Ini(const QString& key) { return settings.IniRead("Setting", key, ""); }

  // One method of the player's root interface, as a desktop shell calls it.
  int CallRoot(const QString& method) {
    int code = -1;
    Run("dbus-send",
        {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.sonvale", "/org/mpris/MediaPlayer2",
         "org.mpris.MediaPlayer2." + method},
        &code);
    return code;
  }

  desktop::PrivateBus bus;
  QProcess* player = nullptr;
};

TEST_F(Mpris, IdentityStatusAndMetadataOfThePlayingSong) {
  EXPECT_EQ(Meta("xesam:title"), "01 alpha");
  EXPECT_EQ(Meta("xesam:url"), QUrl::fromLocalFile(Song(0)).toString(QUrl::FullyEncoded));
  EXPECT_NEAR(Meta("mpris:length").toLongLong(), 60'000'000, 50'000);
  EXPECT_TRUE(Meta("mpris:trackid").startsWith("/org/sonvale/track/"));
  EXPECT_EQ(Meta("mpris:artUrl"), "");  // the songs have no picture

  const QString root =
      Run("dbus-send",
          {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.sonvale", "/org/mpris/MediaPlayer2",
           "org.freedesktop.DBus.Properties.GetAll", "string:org.mpris.MediaPlayer2"});
  for (const char* want : {"\"Sonvale\"", "\"sonvale\"", "\"file\"", "audio/x-wav", "audio/x-mpegurl"})
    EXPECT_TRUE(root.contains(want)) << want << "\n" << qPrintable(root);
}

// The song's lyrics reach the desktop as plain text: no times, each translation under its line.
TEST_F(Mpris, LyricsAsPlainText) {
  EXPECT_EQ(Meta("xesam:asText"), "");  // the first song has none
  QFile lrc(root + "/music/02 beta.lrc");
  ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
  lrc.write("[ti:beta]\n[00:01.00]\xe4\xbd\xa0\xe5\xa5\xbd\n[00:01.00]Hello\n[00:03.00]second\n");
  lrc.close();
  Ctl({"next"});
  ASSERT_TRUE(WaitFor("metadata xesam:title", "02 beta"));
  EXPECT_EQ(Meta("xesam:asText"), QString::fromUtf8("你好\nHello\nsecond"));
}

TEST_F(Mpris, NextPreviousPauseAndPlayRunTheButtons) {
  const QString firstId = Meta("mpris:trackid");
  Ctl({"next"});
  EXPECT_EQ(Meta("xesam:title"), "02 beta");
  EXPECT_NE(Meta("mpris:trackid"), firstId);
  Ctl({"previous"});
  EXPECT_EQ(Meta("xesam:title"), "01 alpha");
  EXPECT_EQ(Meta("mpris:trackid"), firstId) << "a row keeps its track id";

  Ctl({"pause"});
  EXPECT_TRUE(WaitFor("status", "Paused"));
  const double held = Position();
  QTest::qWait(300);
  EXPECT_NEAR(Position(), held, 0.05) << "paused means the clock stands";
  Ctl({"play"});
  EXPECT_TRUE(WaitFor("status", "Playing"));
  EXPECT_EQ(Meta("xesam:title"), "01 alpha") << "play resumes, it does not start another song";
  Ctl({"play-pause"});
  EXPECT_TRUE(WaitFor("status", "Paused"));
  Ctl({"play-pause"});
  EXPECT_TRUE(WaitFor("status", "Playing"));
  Ctl({"stop"});
  EXPECT_TRUE(WaitFor("status", "Stopped"));
  EXPECT_EQ(Ctl({"metadata"}), "") << "nothing plays, nothing is described";
}

TEST_F(Mpris, SeekSetPositionAndTheSignalsOfASongChange) {
  QProcess monitor;
  monitor.setProcessEnvironment(env);
  monitor.start("dbus-monitor", {"--session", "type='signal',path='/org/mpris/MediaPlayer2'"});
  ASSERT_TRUE(monitor.waitForStarted(5000));
  QTest::qWait(300);  // the match rule is in place

  Ctl({"position", "20"});
  EXPECT_NEAR(Position(), 20, 1.0);
  Ctl({"position", "5+"});
  EXPECT_NEAR(Position(), 25, 1.0);
  Ctl({"position", "10-"});
  EXPECT_NEAR(Position(), 15, 1.0);
  Ctl({"position", "100+"});  // past the end: the next song
  EXPECT_TRUE(WaitFor("metadata xesam:title", "02 beta"));

  QTest::qWait(300);
  monitor.terminate();
  monitor.waitForFinished(3000);
  const QString seen = QString::fromUtf8(monitor.readAllStandardOutput());
  EXPECT_GE(seen.count("member=Seeked"), 3) << qPrintable(seen);
  // The song change: Metadata with the new title in one PropertiesChanged of the player interface.
  const QRegularExpression change(
      "member=PropertiesChanged[^\\n]*\\n\\s*string \"org.mpris.MediaPlayer2.Player\"(?:(?!member=).)*"
      "\"Metadata\"(?:(?!member=).)*\"02 beta\"",
      QRegularExpression::DotMatchesEverythingOption);
  EXPECT_TRUE(change.match(seen).hasMatch()) << qPrintable(seen);
}

TEST_F(Mpris, LoopShuffleAndVolumeBothWays) {
  // What the settings file held at start is what the bus reports.
  EXPECT_EQ(Ctl({"loop"}), "Playlist");
  EXPECT_EQ(Ctl({"shuffle"}), "Off");
  EXPECT_EQ(Ctl({"volume"}).toDouble(), 0.5);

  struct Case {
    QStringList set;
    QString loop, shuffle, loopIndex;
  } cases[] = {
      {{"loop", "None"}, "None", "Off", "1"},       {{"loop", "Track"}, "Track", "Off", "2"},
      {{"shuffle", "On"}, "Playlist", "On", "4"},   {{"loop", "Playlist"}, "Playlist", "On", "4"},
      {{"shuffle", "Off"}, "Playlist", "Off", "3"}, {{"loop", "None"}, "None", "Off", "1"},
      {{"shuffle", "Off"}, "None", "Off", "1"},
  };
  for (const Case& c : cases) {
    Ctl(c.set);
    EXPECT_EQ(Ctl({"loop"}), c.loop) << c.set.join(' ').toStdString();
    EXPECT_EQ(Ctl({"shuffle"}), c.shuffle) << c.set.join(' ').toStdString();
    EXPECT_EQ(Ini("LoopIndex"), c.loopIndex) << c.set.join(' ').toStdString();
  }

  Ctl({"volume", "0.25"});
  EXPECT_EQ(Ctl({"volume"}).toDouble(), 0.25);
  EXPECT_EQ(Ini("SavedVolume"), "2500");
  Ctl({"volume", "1.5"});  // above the top: full volume
  EXPECT_EQ(Ini("SavedVolume"), "10000");
}

TEST_F(Mpris, NonsenseFromDbusSendIsRefusedAndNothingIsSaved) {
  const QString before = Ini("LoopIndex") + ' ' + Ini("SavedVolume");
  for (const char* value :
       {"LoopStatus variant:string:Bogus", "LoopStatus variant:string:", "LoopStatus variant:int32:3",
        "Volume variant:string:0.1", "Shuffle variant:string:yes"}) {
    const QStringList parts = QString(value).split(' ');
    QProcess send;
    send.setProcessEnvironment(env);
    send.start("dbus-send", {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.sonvale",
                             "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Set",
                             "string:org.mpris.MediaPlayer2.Player", "string:" + parts[0], parts[1]});
    ASSERT_TRUE(send.waitForFinished(10000));
    EXPECT_NE(send.exitCode(), 0) << value;
    EXPECT_TRUE(send.readAllStandardError().contains("org.freedesktop.DBus.Error.InvalidArgs")) << value;
  }
  EXPECT_EQ(Ctl({"loop"}), "Playlist");
  EXPECT_EQ(Ctl({"shuffle"}), "Off");
  EXPECT_EQ(Ini("LoopIndex") + ' ' + Ini("SavedVolume"), before);
}

TEST_F(Mpris, OpenUriAddsAFileAsTheCommandLineDoes) {
  QFile::copy(Song(0), root + "/music/04 delta.wav");
  Ctl({"open", QUrl::fromLocalFile(root + "/music/04 delta.wav").toString()});
  EXPECT_TRUE(WaitFor("metadata xesam:title", "04 delta"));
  int code = 0;
  Run("dbus-send",
      {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.sonvale", "/org/mpris/MediaPlayer2",
       "org.mpris.MediaPlayer2.Player.OpenUri", "string:http://example.com/a.mp3"},
      &code);
  EXPECT_NE(code, 0) << "only file URIs are taken";
  EXPECT_EQ(Meta("xesam:title"), "04 delta");
}

// Names that are not UTF-8 (你好 and 晴天 in Big5): from the command line of a second start and
// from OpenUri, shown decoded, their address the bytes of the name.
TEST_F(Mpris, NamesThatAreNotUtf8FromTheCommandLineAndOpenUri) {
  const QByteArray music = QFile::encodeName(root) + "/music/";
  ASSERT_TRUE(QFile::link(Song(0), QString::fromUtf8(music) + "link-a.wav"));
  ASSERT_TRUE(QFile::link(Song(1), QString::fromUtf8(music) + "link-b.wav"));
  ASSERT_EQ(::rename(music + "link-a.wav", music + "\xa7\x41\xa6n.wav"), 0);
  ASSERT_EQ(::rename(music + "link-b.wav", music + "\xb4\xb8\xa4\xd1.wav"), 0);
  int code = -1;
  Run("sh", {"-c", "exec \"$0\" \"$1$(printf '\\247A\\246n.wav')\"", root + "/sonvale", root + "/music/"},
      &code);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(WaitFor("metadata xesam:title", QStringLiteral("你好")));
  const QString folderUrl = "file://" + QString::fromLatin1(QUrl::toPercentEncoding(root, "/")) + "/music/";
  EXPECT_EQ(Meta("xesam:url"), folderUrl + "%A7A%A6n.wav");

  Ctl({"open", folderUrl + "%B4%B8%A4%D1.wav"});
  EXPECT_TRUE(WaitFor("metadata xesam:title", QStringLiteral("晴天")));
  ::unlink((music + "\xa7\x41\xa6n.wav").constData());
  ::unlink((music + "\xb4\xb8\xa4\xd1.wav").constData());
}

TEST_F(Mpris, RaiseAndQuitWhichSaves) {
  EXPECT_EQ(CallRoot("Raise"), 0);
  EXPECT_EQ(player->state(), QProcess::Running);
  EXPECT_FALSE(QFile::exists(root + "/Database.db"));
  EXPECT_EQ(CallRoot("Quit"), 0);
  ASSERT_TRUE(player->waitForFinished(10000));
  EXPECT_EQ(player->exitCode(), 0);
  EXPECT_TRUE(QFile::exists(root + "/Database.db")) << "the exit command saves the playlists";
  EXPECT_FALSE(QFile::exists(root + "/sonvale.lock"));
}

}  // namespace
