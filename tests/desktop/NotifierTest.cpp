// The now-playing bubble, through the main menu's option, to a notification service of the
// test's own on a private bus.

#include <QDBusConnection>
#include <QMenu>
#include <QUrl>

#include "DesktopSupport.h"
#include "app/ArtCache.h"
#include "app/Settings.h"
#include "controls/ModMenu.h"
#include "desktop/DesktopNotifier.h"
#include "support/MenuEntry.h"
#include "windows/frmMain.h"

// The service side of org.freedesktop.Notifications: records each call and answers with ids.
class FakeNotifications : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
 public:
  struct Call {
    uint replaces;
    QString icon, summary, body;
    QVariantMap hints;
    int timeout;
  };
  QList<Call> calls;

 public slots:
  uint Notify(const QString&, uint replaces_id, const QString& app_icon, const QString& summary,
              const QString& body, const QStringList&, const QVariantMap& hints, int expire_timeout) {
    calls << Call{replaces_id, app_icon, summary, body, hints, expire_timeout};
    return replaces_id ? replaces_id : 40 + uint(calls.size());
  }
};

namespace {

class Notifications : public desktop::PlayerCopy {};

TEST_F(Notifications, EachNewSongReplacesTheBubbleWhileTheOptionIsOn) {
  desktop::PrivateBus bus;
  ASSERT_FALSE(bus.Address().isEmpty());
  QDBusConnection player = QDBusConnection::connectToBus(bus.Address(), "notify-player");
  QDBusConnection service = QDBusConnection::connectToBus(bus.Address(), "notify-service");
  ASSERT_TRUE(player.isConnected() && service.isConnected());

  auto w = std::make_unique<frmMain>(settings);
  ASSERT_TRUE(w->ok());
  w->show();
  ArtCache art(home.path() + "/art");
  DesktopNotifier notifier(player);
  notifier.Follow(*w, art);
  QFile::copy(SV_TEST_DATA "/info/pic300x200.png", root + "/music/Cover.png");
  w->Menu().SetShowHook([](QMenu* m) { return IdOf(m, QStringLiteral("播放時顯示桌面通知")); });

  // No service on the bus: the song plays and nothing is waited for.
  w->cmdPlay_Click(7);
  ASSERT_EQ(settings.MSN, 1);
  EXPECT_EQ(settings.IniRead("Setting", "MSN", ""), "1") << "the same key as before";
  w->OpenPaths({Song(0), Song(1), Song(2)});
  QTest::qWait(300);
  EXPECT_EQ(notifier.LastId(), 0u);

  FakeNotifications fake;
  ASSERT_TRUE(
      service.registerObject("/org/freedesktop/Notifications", &fake, QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(service.registerService("org.freedesktop.Notifications"));
  w->cmdPlay_Click(4);
  QTRY_COMPARE(fake.calls.size(), 1);
  QTRY_COMPARE(notifier.LastId(), 41u);
  w->cmdPlay_Click(4);
  QTRY_COMPARE(fake.calls.size(), 2);
  const auto& first = fake.calls[0];
  EXPECT_EQ(first.replaces, 0u);
  EXPECT_EQ(first.summary, "02 beta");
  EXPECT_EQ(first.icon, "sonvale");
  EXPECT_EQ(first.timeout, -1);
  EXPECT_EQ(first.hints.value("image-path").toString(),
            QUrl::fromLocalFile(root + "/music/Cover.png").toString());
  EXPECT_EQ(fake.calls[1].replaces, 41u) << "the second song replaces the first bubble";
  EXPECT_EQ(fake.calls[1].summary, "03 gamma");

  w->cmdPlay_Click(7);  // off again
  ASSERT_EQ(settings.MSN, 0);
  w->cmdPlay_Click(3);
  QTest::qWait(300);
  EXPECT_EQ(fake.calls.size(), 2);
  w->cmdPlay_Click(10);
  w.reset();
  QDBusConnection::disconnectFromBus("notify-player");
  QDBusConnection::disconnectFromBus("notify-service");
}

TEST(DesktopNotifierBody, ArtistAndAlbumOneALineEmptyOnesLeftOut) {
  EXPECT_EQ(DesktopNotifier::Body("A", "B"), "A\nB");
  EXPECT_EQ(DesktopNotifier::Body("", "B"), "B");
  EXPECT_EQ(DesktopNotifier::Body(" ", ""), "");
}

}  // namespace

#include "NotifierTest.moc"
