// The MPRIS object in this process, over a fake of what the desktop may ask of the player: each
// request becomes the player's own action or none, and what it reports follows the player's state.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

#include "DesktopSupport.h"
#include "app/ArtCache.h"
#include "desktop/MprisPlayer.h"
#include "playback/PlayMode.h"

namespace {

struct FakePlayer : IDesktopPlayer {
  QStringList calls;
  State state = State::Stopped;
  double position = 0, length = 0;
  int volume = 10000, loop = PlayMode::LoopAll, listCount = 3;
  ItemPtr now;
  std::function<void()> changed, jumped;

  void Play() override { calls << "Play"; }
  void Pause() override { calls << "Pause"; }
  void Stop() override { calls << "Stop"; }
  void Next() override { calls << "Next"; }
  void Previous() override { calls << "Previous"; }
  State PlaybackState() const override { return state; }
  double TrackPosition() const override { return position; }
  double TrackLength() const override { return length; }
  void SeekTo(double seconds) override { calls << QStringLiteral("SeekTo %1").arg(seconds); }
  int Volume() const override { return volume; }
  void SetVolumeLevel(int v) override { calls << QStringLiteral("Volume %1").arg(v); }
  int LoopIndex() const override { return loop; }
  void SetLoopIndex(int mode) override {
    calls << QStringLiteral("Mode %1").arg(mode);
    loop = mode;
  }
  void OpenPaths(const QStringList& paths) override { calls << "Open " + paths.join(','); }
  void RaiseWindow() override { calls << "Raise"; }
  void Quit() override { calls << "Quit"; }
  ItemPtr NowItem() const override { return now; }
  bool SongOpen() const override { return now != nullptr; }
  int ActiveListCount() const override { return listCount; }
  QString LyricsText() const override { return QString(); }
  void FollowChanges(std::function<void()> c, std::function<void()> j) override {
    changed = std::move(c);
    jumped = std::move(j);
  }
  void FollowAnnouncements(std::function<void()>) override {}
};

class MprisOverFake : public ::testing::Test {
 protected:
  QTemporaryDir dir;
  FakePlayer fake;
  ArtCache art{dir.filePath("art")};
  // A bus that is not there: the object is used directly, as its adaptors use it.
  MprisPlayer mpris{fake, art, QDBusConnection(QStringLiteral("none"))};

  void PlaySong(const QString& file, double length) {
    fake.now = std::make_shared<clsItem>();
    fake.now->File = file;
    fake.now->Title = QStringLiteral("t");
    fake.now->Track = QStringLiteral("07");
    fake.length = length;
    fake.state = IDesktopPlayer::State::Playing;
  }
};

// The same object on a session bus of the test's own, called from a second connection as a
// desktop client calls it.
class MprisOnBus : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(daemon.Address().isEmpty()) << "dbus-daemon did not start";
    server =
        std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(daemon.Address(), "mpris-server"));
    client =
        std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(daemon.Address(), "mpris-client"));
    ASSERT_TRUE(server->isConnected() && client->isConnected());
    mpris = std::make_unique<MprisPlayer>(fake, art, *server);
    ASSERT_TRUE(mpris->Register());
  }
  void TearDown() override {
    mpris.reset();
    client.reset();
    server.reset();
    QDBusConnection::disconnectFromBus("mpris-client");
    QDBusConnection::disconnectFromBus("mpris-server");
  }

  QDBusMessage Call(const QString& interface, const QString& member, const QVariantList& args = {}) {
    QDBusMessage m =
        QDBusMessage::createMethodCall(mpris->ServiceName(), "/org/mpris/MediaPlayer2", interface, member);
    m.setArguments(args);
    // The object answers on this thread: the wait keeps its event loop running.
    return client->call(m, QDBus::BlockWithGui, 5000);
  }
  QDBusMessage Set(const QString& property, const QVariant& value,
                   const QString& interface = "org.mpris.MediaPlayer2.Player") {
    return Call("org.freedesktop.DBus.Properties", "Set",
                {interface, property, QVariant::fromValue(QDBusVariant(value))});
  }
  QVariant Get(const QString& property, const QString& interface = "org.mpris.MediaPlayer2.Player") {
    const QDBusMessage r = Call("org.freedesktop.DBus.Properties", "Get", {interface, property});
    return r.arguments().isEmpty() ? QVariant() : r.arguments().first().value<QDBusVariant>().variant();
  }

  desktop::PrivateBus daemon;
  QTemporaryDir dir;
  FakePlayer fake;
  ArtCache art{dir.filePath("art")};
  std::unique_ptr<QDBusConnection> server, client;
  std::unique_ptr<MprisPlayer> mpris;
};

}  // namespace

TEST_F(MprisOverFake, TransportCallsTheButtonThatWouldBeShown) {
  using S = IDesktopPlayer::State;
  using C = MprisPlayer::Command;
  struct Case {
    S state;
    C command;
    const char* expected;  // empty: nothing happens
  } cases[] = {
      {S::Stopped, C::Play, "Play"},        {S::Playing, C::Play, ""},
      {S::Paused, C::Play, "Play"},         {S::Playing, C::Pause, "Pause"},
      {S::Stopped, C::Pause, ""},           {S::Paused, C::Pause, ""},
      {S::Playing, C::PlayPause, "Pause"},  {S::Paused, C::PlayPause, "Play"},
      {S::Stopped, C::Stop, "Stop"},        {S::Playing, C::Next, "Next"},
      {S::Paused, C::Previous, "Previous"},
  };
  for (const Case& c : cases) {
    fake.calls.clear();
    fake.state = c.state;
    mpris.Transport(c.command);
    EXPECT_EQ(fake.calls.join(' '), QString(c.expected)) << int(c.state) << " " << int(c.command);
  }
  const char* const status[] = {"Stopped", "Playing", "Paused"};
  for (S s : {S::Stopped, S::Playing, S::Paused}) {
    fake.state = s;
    EXPECT_EQ(mpris.PlaybackStatus(), status[int(s)]);
  }
}

TEST_F(MprisOverFake, LoopAndShuffleMapToThePlayModesAndNonsenseChangesNothing) {
  const char* const loops[] = {"None", "None", "Track", "Playlist", "Playlist", "None"};
  for (int mode = 0; mode <= 5; ++mode) {
    fake.loop = mode;
    EXPECT_EQ(mpris.LoopStatus(), loops[mode]) << mode;
    EXPECT_EQ(mpris.Shuffle(), mode == PlayMode::Shuffle) << mode;
  }
  struct Case {
    int from;
    const char* status;
    int to;
  } cases[] = {
      {PlayMode::LoopAll, "None", PlayMode::NoLoop},     {PlayMode::NoLoop, "Track", PlayMode::SingleSong},
      {PlayMode::NoLoop, "Playlist", PlayMode::LoopAll}, {PlayMode::Shuffle, "Playlist", PlayMode::Shuffle},
      {PlayMode::LoopAll, "Bogus", PlayMode::LoopAll},   {PlayMode::LoopAll, "", PlayMode::LoopAll},
      {PlayMode::SingleSong, "3", PlayMode::SingleSong}, {PlayMode::NoLoop, "none", PlayMode::NoLoop},
  };
  for (const Case& c : cases) {
    fake.loop = c.from;
    fake.calls.clear();
    mpris.SetLoopStatus(c.status);
    EXPECT_EQ(fake.loop, c.to) << c.status;
    if (c.from == c.to) {
      EXPECT_TRUE(fake.calls.isEmpty()) << c.status << ": the same mode is not set again";
    }
  }
  fake.loop = PlayMode::SingleSong;
  mpris.SetShuffle(true);
  EXPECT_EQ(fake.loop, PlayMode::Shuffle);
  mpris.SetShuffle(false);
  EXPECT_EQ(fake.loop, PlayMode::LoopAll) << "shuffle off plays the list on";
}

TEST_F(MprisOverFake, SeekingStaysInsideTheTrackAndPastTheEndGoesToTheNextSong) {
  EXPECT_FALSE(mpris.CanSeek());
  mpris.Seek(5'000'000);
  EXPECT_TRUE(fake.calls.isEmpty()) << "nothing open";
  PlaySong(QStringLiteral("/m/a.wav"), 60);
  fake.position = 10;
  mpris.Seek(-20'000'000);
  mpris.Seek(5'000'000);
  mpris.Seek(51'000'000);
  EXPECT_EQ(fake.calls, (QStringList{"SeekTo 0", "SeekTo 15", "Next"}));
  fake.calls.clear();
  const QString id = mpris.Metadata().value("mpris:trackid").value<QDBusObjectPath>().path();
  mpris.SetPosition(id, 30'000'000);
  mpris.SetPosition(id, 61'000'000);                   // beyond the track
  mpris.SetPosition(id, -1);                           // before it
  mpris.SetPosition(MprisPlayer::NoTrack(), 1000000);  // another track's request
  EXPECT_EQ(fake.calls, (QStringList{"SeekTo 30"}));
  EXPECT_EQ(mpris.Position(), 10'000'000);
}

TEST_F(MprisOverFake, MetadataNamesTheSongByItsCleanAbsolutePath) {
  EXPECT_TRUE(mpris.Metadata().isEmpty());
  struct Case {
    const char* file;
    const char* url;
  } cases[] = {
      {"/list/odd/../music/01 a#b.mp3", "file:///list/music/01%20a%23b.mp3"},
      {"/list/./music//x.mp3", "file:///list/music/x.mp3"},
      {"/音樂/歌.flac", "file:///%E9%9F%B3%E6%A8%82/%E6%AD%8C.flac"},
  };
  for (const Case& c : cases) {
    PlaySong(QString::fromUtf8(c.file), 2.5);
    const QVariantMap m = mpris.Metadata();
    EXPECT_EQ(m.value("xesam:url").toString(), c.url) << c.file;
    EXPECT_EQ(m.value("mpris:length").toLongLong(), 2'500'000);
    EXPECT_EQ(m.value("xesam:trackNumber").toInt(), 7);
  }
  // A record keeps its id while it lives; another record gets another.
  const QVariant first = mpris.Metadata().value("mpris:trackid");
  EXPECT_EQ(mpris.Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(),
            first.value<QDBusObjectPath>().path());
  PlaySong(QStringLiteral("/m/b.wav"), 1);
  EXPECT_NE(mpris.Metadata().value("mpris:trackid").value<QDBusObjectPath>().path(),
            first.value<QDBusObjectPath>().path());
}

TEST_F(MprisOverFake, VolumeIsTheBarsShareAndOnlyFiniteLevelsAreSet) {
  fake.volume = 2500;
  EXPECT_DOUBLE_EQ(mpris.Volume(), 0.25);
  for (double v : {0.5, 1.5, -1.0, double(std::nan("")), double(INFINITY)}) mpris.SetVolume(v);
  EXPECT_EQ(fake.calls, (QStringList{"Volume 5000", "Volume 10000", "Volume 0"}));
}

TEST_F(MprisOverFake, OpenRaiseAndQuitReachThePlayerQuitOnceTheReplyHasGone) {
  mpris.OpenUri("file:///m/a%20b.mp3");
  mpris.OpenUri("https://example.org/a.mp3");  // only files are opened
  mpris.Raise();
  mpris.Quit();
  EXPECT_EQ(fake.calls, (QStringList{"Open /m/a b.mp3", "Raise"}));
  QCoreApplication::processEvents();
  EXPECT_EQ(fake.calls.last(), "Quit");
  ASSERT_TRUE(fake.changed && fake.jumped) << "the player's changes are followed";
  fake.listCount = 0;
  EXPECT_FALSE(mpris.CanGoNext());
  EXPECT_FALSE(mpris.CanPlay());
  PlaySong("/m/a.wav", 1);
  EXPECT_TRUE(mpris.CanPlay()) << "a song open plays on an empty page";
}

TEST_F(MprisOnBus, AValueOfTheWrongTypeOrWithoutMeaningIsRefusedAndChangesNothing) {
  const QString invalid = "org.freedesktop.DBus.Error.InvalidArgs";
  struct Case {
    const char* property;
    QVariant value;
    QString error;
    const char* interface = "org.mpris.MediaPlayer2.Player";
  } cases[] = {
      {"LoopStatus", QString("Bogus"), invalid},
      {"LoopStatus", QString(""), invalid},
      {"LoopStatus", QString("none"), invalid},
      {"LoopStatus", 3, invalid},
      {"LoopStatus", true, invalid},
      {"LoopStatus", QStringList{"None"}, invalid},
      {"LoopStatus", QVariant::fromValue(QDBusVariant(QString("None"))), invalid},
      {"Volume", QString("abc"), invalid},
      {"Volume", QString("0.1"), invalid},
      {"Volume", 0, invalid},
      {"Volume", std::nan(""), invalid},
      {"Volume", double(INFINITY), invalid},
      {"Shuffle", QString("yes"), invalid},
      {"Shuffle", 1, invalid},
      {"Rate", 2.0, invalid},
      {"Rate", QString("1"), invalid},
      {"PlaybackStatus", QString("Playing"), "org.freedesktop.DBus.Error.PropertyReadOnly"},
      {"Metadata", QVariantMap{}, "org.freedesktop.DBus.Error.PropertyReadOnly"},
      {"Identity", QString("x"), "org.freedesktop.DBus.Error.PropertyReadOnly", "org.mpris.MediaPlayer2"},
      {"Bogus", QString("x"), "org.freedesktop.DBus.Error.UnknownProperty"},
      {"Volume", 0.5, "org.freedesktop.DBus.Error.UnknownInterface", "org.example.None"},
  };
  fake.state = IDesktopPlayer::State::Playing;
  for (const Case& c : cases) {
    const QDBusMessage reply = Set(c.property, c.value, c.interface);
    EXPECT_EQ(reply.type(), QDBusMessage::ErrorMessage) << c.property << " " << c.value.typeName();
    EXPECT_EQ(reply.errorName().toStdString(), c.error.toStdString())
        << c.property << " " << c.value.typeName();
  }
  EXPECT_EQ(fake.calls, QStringList()) << "nothing was set";
  EXPECT_EQ(fake.loop, PlayMode::LoopAll);
  EXPECT_EQ(Get("LoopStatus").toString(), "Playlist");
  EXPECT_EQ(Get("Volume").toDouble(), 1.0);
}

TEST_F(MprisOnBus, WellTypedValuesAreSetAndEveryPropertyReadsWithItsMprisType) {
  fake.state = IDesktopPlayer::State::Playing;
  struct Case {
    const char* property;
    QVariant value;
    const char* call;  // empty: nothing to do
  } cases[] = {
      {"LoopStatus", QString("Track"), "Mode 2"},
      {"LoopStatus", QString("Track"), ""},
      {"Shuffle", true, "Mode 4"},
      {"Volume", 0.25, "Volume 2500"},
      {"Volume", -3.0, "Volume 0"},
      {"Rate", 1.0, ""},
      {"Rate", 0.0, "Pause"},
  };
  for (const Case& c : cases) {
    fake.calls.clear();
    const QDBusMessage reply = Set(c.property, c.value);
    EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
        << c.property << " " << qPrintable(reply.errorMessage());
    EXPECT_EQ(fake.calls.join(' '), QString(c.call)) << c.property;
  }

  // Reads as Qt's own handling gave them: each property with the D-Bus type MPRIS names.
  const QDBusMessage all =
      Call("org.freedesktop.DBus.Properties", "GetAll", {"org.mpris.MediaPlayer2.Player"});
  ASSERT_EQ(all.type(), QDBusMessage::ReplyMessage);
  EXPECT_EQ(all.signature(), "a{sv}");
  const QVariantMap props = qdbus_cast<QVariantMap>(all.arguments().first());
  EXPECT_EQ(props.size(), 15);
  EXPECT_EQ(props.value("LoopStatus").toString(), "Playlist") << "shuffle on plays the whole list";
  EXPECT_EQ(props.value("Shuffle").metaType(), QMetaType::fromType<bool>());
  EXPECT_EQ(props.value("Position").metaType(), QMetaType::fromType<qlonglong>());
  EXPECT_EQ(Get("Identity", "org.mpris.MediaPlayer2").toString(), "Sonvale");
  EXPECT_EQ(Get("CanQuit", "").toBool(), true) << "an empty interface name finds the property";
  const QVariantMap root = qdbus_cast<QVariantMap>(
      Call("org.freedesktop.DBus.Properties", "GetAll", {"org.mpris.MediaPlayer2"}).arguments().first());
  EXPECT_EQ(root.keys(), (QStringList{"CanQuit", "CanRaise", "DesktopEntry", "HasTrackList", "Identity",
                                      "SupportedMimeTypes", "SupportedUriSchemes"}));
  EXPECT_EQ(
      Call("org.freedesktop.DBus.Properties", "Get", {"org.mpris.MediaPlayer2.Player", "Nope"}).errorName(),
      "org.freedesktop.DBus.Error.UnknownProperty");

  // What playerctl and the desktops read of the object: MPRIS's signatures, one properties interface.
  const QString xml =
      Call("org.freedesktop.DBus.Introspectable", "Introspect").arguments().value(0).toString();
  QStringList seen;
  const QRegularExpression property(R"re(<property name="(\w+)" type="([^"]+)" access="(\w+)")re");
  for (auto it = property.globalMatch(xml); it.hasNext();) {
    const auto m = it.next();
    seen << m.captured(1) + ' ' + m.captured(2) + ' ' + m.captured(3);
  }
  EXPECT_EQ(seen, (QStringList{"CanQuit b read",
                               "CanRaise b read",
                               "HasTrackList b read",
                               "Identity s read",
                               "DesktopEntry s read",
                               "SupportedUriSchemes as read",
                               "SupportedMimeTypes as read",
                               "PlaybackStatus s read",
                               "LoopStatus s readwrite",
                               "Rate d readwrite",
                               "Shuffle b readwrite",
                               "Metadata a{sv} read",
                               "Volume d readwrite",
                               "Position x read",
                               "MinimumRate d read",
                               "MaximumRate d read",
                               "CanGoNext b read",
                               "CanGoPrevious b read",
                               "CanPlay b read",
                               "CanPause b read",
                               "CanSeek b read",
                               "CanControl b read"}));
  EXPECT_EQ(xml.count(R"(<interface name="org.freedesktop.DBus.Properties">)"), 1) << qPrintable(xml);
  for (const char* member : {R"(<method name="Get">)", R"(<method name="Set">)", R"(<method name="GetAll">)",
                             R"(<signal name="PropertiesChanged">)"})
    EXPECT_EQ(xml.count(member), 1) << member;
}
