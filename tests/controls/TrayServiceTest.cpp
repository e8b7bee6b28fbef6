// Whether the tray icon can be seen, as the desktop's tray service answers it. The test runs
// again in a child process on a session bus of its own, where it plays the tray service.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QWidget>

#include "controls/clsNotifyIcon.h"

namespace {

constexpr const char* kChildVariable = "SV_TRAY_SERVICE_CHILD";

// The desktop's tray service as far as the icon's check reads it.
class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

 public:
  bool hostRegistered = true;
  QStringList listed;
  bool host() const { return hostRegistered; }
  QStringList items() const { return listed; }

 public slots:
  void RegisterStatusNotifierItem(const QString&) {}  // the toolkit's own icon may register too
};

}  // namespace

TEST(clsNotifyIcon, TheTrayServicesListDecidesWhetherTheIconIsSeen) {
  if (!qEnvironmentVariableIsSet(kChildVariable)) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildVariable, "1");
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start("dbus-run-session",
                {"--", QCoreApplication::applicationFilePath(),
                 "--gtest_filter=clsNotifyIcon.TheTrayServicesListDecidesWhetherTheIconIsSeen"});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    return;
  }
  QDBusConnection bus = QDBusConnection::sessionBus();
  ASSERT_TRUE(bus.isConnected());
  FakeWatcher watcher;
  ASSERT_TRUE(bus.registerObject("/StatusNotifierWatcher", &watcher,
                                 QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(bus.registerService("org.kde.StatusNotifierWatcher"));
  const QString ours =
      QStringLiteral("org.kde.StatusNotifierItem-%1-7").arg(QCoreApplication::applicationPid());
  ASSERT_TRUE(bus.registerService(ours));

  clsNotifyIcon icon;
  icon.AvailableHook = [] { return true; };
  QWidget form;
  icon.IconInit(&form);
  EXPECT_FALSE(icon.IconVisible());  // not asked to show
  ASSERT_TRUE(icon.IconAdd());
  struct Case {
    bool host;
    QStringList items;
    bool seen;
  } cases[] = {
      {true, {ours + "/StatusNotifierItem"}, true},
      {true, {bus.baseService() + "/StatusNotifierItem"}, true},   // listed by its connection
      {true, {"org.freedesktop.DBus/StatusNotifierItem"}, false},  // another program's icon
      {true, {}, false},
      {false, {ours + "/StatusNotifierItem"}, false},  // a tray service with no tray to draw it
  };
  for (const Case& c : cases) {
    watcher.hostRegistered = c.host;
    watcher.listed = c.items;
    EXPECT_EQ(icon.IconVisible(), c.seen) << c.host << " " << c.items.join(',').toStdString();
  }
  icon.IconDelete();
  EXPECT_FALSE(icon.IconVisible());
}

#include "TrayServiceTest.moc"
