// The real player in a Wayland session: a headless sway of the test's own (no display, no input
// hardware), a virtual pointer for the drags, wtype for the keys, and the compositor's tree for
// where the window is. The player is started as a desktop starts it, with WAYLAND_DISPLAY set and
// no platform chosen. Sway tiles windows unless told otherwise, and moves or resizes only
// floating ones, so the session's configuration floats the player as a user's would.

#include <unistd.h>

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QStandardPaths>

#include "DesktopSupport.h"
#include "app/MainLayout.h"
#include "platform/IniFile.h"
#include "windows/MainButton.h"

namespace {

#ifdef SV_POINTER_DEVICE
constexpr const char* kPointerDevice = SV_POINTER_DEVICE;
constexpr const char* kDragSource = SV_DRAG_SOURCE;
#else
constexpr const char* kPointerDevice = "";
constexpr const char* kDragSource = "";
#endif

// The unprivileged account the compositor runs as when the test runs as root: sway refuses root.
constexpr const char* kNobody = "65534";

// The desktop's tray service (StatusNotifierWatcher) as far as the player's icon uses it: it lists
// every item that registers.
class TrayWatcher : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
  Q_PROPERTY(int ProtocolVersion READ version)

 public:
  QStringList listed;
  bool host() const { return true; }
  QStringList items() const { return listed; }
  int version() const { return 0; }

 public slots:
  void RegisterStatusNotifierItem(const QString& path) {
    listed << message().service() + (path.startsWith(u'/') ? path : QStringLiteral("/StatusNotifierItem"));
  }
  void RegisterStatusNotifierHost(const QString&) {}
};

class WaylandSession : public desktop::PlayerCopy {
 protected:
  void SetUp() override {
    PlayerCopy::SetUp();
    for (const char* tool : {"sway", "swaymsg", "wtype", "dbus-send"})
      if (QStandardPaths::findExecutable(QString::fromUtf8(tool)).isEmpty())
        GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)";
    if (!QFileInfo(QString::fromUtf8(kPointerDevice)).isExecutable())
      GTEST_SKIP() << "the test pointer device was not built (no wayland-client or wayland-scanner)";
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    ASSERT_TRUE(compositorHome.isValid());
    const QString dir = compositorHome.path();
    QFile config(dir + "/config");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(
        "output HEADLESS-1 resolution 1280x800\n"
        "xwayland disable\n"
        "for_window [app_id=\"sonvale\"] floating enable\n");
    config.close();
    QDir().mkpath(dir + "/runtime");
    QFile::setPermissions(dir + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList command{"sway", "-c", dir + "/config"};
    if (geteuid() == 0) {
      QFile::setPermissions(dir, QFile::permissions(dir) | QFile::ExeOther | QFile::ReadOther);
      QFile::setPermissions(dir + "/config", QFile::permissions(dir + "/config") | QFile::ReadOther);
      if (QProcess::execute("chown", {QString::fromUtf8(kNobody) + ":" + kNobody, dir + "/runtime"}) != 0)
        GTEST_SKIP() << "cannot hand the compositor's runtime folder to an unprivileged account";
      command = QStringList{"setpriv", "--reuid", kNobody, "--regid", kNobody, "--clear-groups"} + command;
    }
    QProcessEnvironment swayEnv;
    swayEnv.insert("PATH", qEnvironmentVariable("PATH"));
    swayEnv.insert("HOME", dir);
    swayEnv.insert("XDG_RUNTIME_DIR", dir + "/runtime");
    swayEnv.insert("WLR_BACKENDS", "headless");
    swayEnv.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    swayEnv.insert("WLR_RENDERER", "pixman");
    sway.setProcessEnvironment(swayEnv);
    sway.setProcessChannelMode(QProcess::MergedChannels);
    sway.start(command.takeFirst(), command);
    QString display, ipc;
    QElapsedTimer clock;
    clock.start();
    while ((display.isEmpty() || ipc.isEmpty()) && sway.state() != QProcess::NotRunning &&
           clock.elapsed() < 10000) {
      QTest::qWait(50);
      for (const QString& f : QDir(dir + "/runtime").entryList(QDir::System)) {
        if (f.startsWith("wayland-") && !f.endsWith(".lock")) display = dir + "/runtime/" + f;
        if (f.startsWith("sway-ipc.")) ipc = dir + "/runtime/" + f;
      }
    }
    if (display.isEmpty() || ipc.isEmpty())
      GTEST_SKIP() << "sway did not start:\n" << sway.readAll().right(2000).toStdString();
    // As a desktop starts the player: nothing but the session says which platform.
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    env.remove("XDG_SESSION_TYPE");
    env.insert("WAYLAND_DISPLAY", display);
    env.insert("SWAYSOCK", ipc);
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    // The tray, on the session's bus.
    trayBus = QDBusConnection::connectToBus(bus.Address(), QStringLiteral("wayland-tray"));
    ASSERT_TRUE(trayBus.isConnected());
    ASSERT_TRUE(
        trayBus.registerObject("/StatusNotifierWatcher", &tray,
                               QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(trayBus.registerService("org.kde.StatusNotifierWatcher"));
    // The requests the player makes of the compositor, for what the compositor does not carry out.
    env.insert("WAYLAND_DEBUG", "client");

    pointer.setProcessEnvironment(env);
    pointer.start(QString::fromUtf8(kPointerDevice), {});
    ASSERT_TRUE(pointer.waitForStarted(5000));
    ASSERT_EQ(Reply(pointer), "ready") << pointer.readAllStandardError().toStdString();
  }
  void TearDown() override {
    if (pointer.state() != QProcess::NotRunning) {
      pointer.closeWriteChannel();
      if (!pointer.waitForFinished(3000)) pointer.kill();
    }
    PlayerCopy::TearDown();
    trayBus.unregisterObject("/StatusNotifierWatcher");
    QDBusConnection::disconnectFromBus(QStringLiteral("wayland-tray"));
    if (sway.state() != QProcess::NotRunning) {
      sway.terminate();
      if (!sway.waitForFinished(3000)) sway.kill();
    }
  }

  static QString Reply(QProcess& p) {
    QElapsedTimer clock;
    clock.start();
    while (!p.canReadLine() && p.state() == QProcess::Running && clock.elapsed() < 5000)
      p.waitForReadyRead(50);
    return QString::fromUtf8(p.readLine()).trimmed();
  }
  void Pointer(const QString& line) {
    pointer.write(line.toUtf8() + "\n");
    ASSERT_EQ(Reply(pointer), "ok") << line.toStdString();
    QTest::qWait(20);  // the player takes each event in its own time
  }
  // The cursor to a point of the output; no motion event, so no drag.
  void PointAt(QPoint at) {
    int code = 0;
    Run("swaymsg", {"seat", "seat0", "cursor", "set", QString::number(at.x()), QString::number(at.y())},
        &code);
    ASSERT_EQ(code, 0);
    Pointer("move 0 0");  // the surface under the cursor hears where it is
  }
  // A left drag from `from` by `by`, in steps of a few pixels as a hand makes it.
  void Drag(QPoint from, QPoint by) {
    PointAt(from);
    Pointer("press");
    constexpr int steps = 10;
    for (int i = 0; i < steps; ++i)
      Pointer(QStringLiteral("move %1 %2").arg(by.x() / steps).arg(by.y() / steps));
    Pointer("release");
    QTest::qWait(200);
  }
  void Click(QPoint at, int times = 1) {
    PointAt(at);
    for (int i = 0; i < times; ++i) {
      Pointer("press");
      Pointer("release");
    }
    QTest::qWait(300);
  }

  // The player's window in the compositor's tree, or an empty object.
  QJsonObject Window(const QString& appId = QStringLiteral("sonvale")) {
    const QJsonDocument tree = QJsonDocument::fromJson(Run("swaymsg", {"-r", "-t", "get_tree"}).toUtf8());
    std::function<QJsonObject(const QJsonObject&)> find = [&find, &appId](const QJsonObject& node) {
      if (node.value("app_id").toString() == appId) return node;
      for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& c : node.value(children).toArray())
          if (QJsonObject found = find(c.toObject()); !found.isEmpty()) return found;
      return QJsonObject();
    };
    return find(tree.object());
  }
  static QRect Rect(const QJsonObject& window) {
    const QJsonObject r = window.value("rect").toObject();
    return QRect(r.value("x").toInt(), r.value("y").toInt(), r.value("width").toInt(),
                 r.value("height").toInt());
  }
  // The window's rectangle once `done` holds for it, or as it is after a few seconds.
  QRect WindowWhen(const std::function<bool(const QRect&)>& done) {
    QElapsedTimer clock;
    clock.start();
    QRect r;
    do {
      r = Rect(Window());
      if (done(r)) break;
      QTest::qWait(50);
    } while (clock.elapsed() < 5000);
    return r;
  }
  // The window once it has stayed put for a moment (a window shown again is placed anew, and its
  // contents follow its first frame).
  void Settle(QRect& r) {
    QRect last;
    for (int i = 0; i < 20 && (r = Rect(Window())) != last; ++i) {
      last = r;
      QTest::qWait(150);
    }
  }
  // The client area's parts for a window of this size, in output coordinates.
  static MainLayout::Areas Areas(const QRect& window) {
    MainLayout::Areas a = MainLayout::DesignAreas();
    MainLayout::Layout(a, window.width(), window.height());
    return a;
  }
  static QPoint On(const QRect& window, const QRectF& part, QPointF inside = {0.5, 0.5}) {
    return window.topLeft() +
           QPoint(int(part.left() + part.width() * inside.x()), int(part.top() + part.height() * inside.y()));
  }
  QString PlaybackStatus() {
    return Run("dbus-send", {"--session", "--print-reply=literal", "--dest=org.mpris.MediaPlayer2.sonvale",
                             "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                             "string:org.mpris.MediaPlayer2.Player", "string:PlaybackStatus"});
  }
  QString Metadata() {
    return Run("dbus-send", {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.sonvale",
                             "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                             "string:org.mpris.MediaPlayer2.Player", "string:Metadata"});
  }
  bool StatusBecomes(const QString& want) {
    QElapsedTimer clock;
    clock.start();
    while (!PlaybackStatus().contains(want) && clock.elapsed() < 5000) QTest::qWait(100);
    return PlaybackStatus().contains(want);
  }
  // What the player asked of the compositor since the last call (its protocol trace).
  QString Requests(QProcess* player) {
    trace += QString::fromUtf8(player->readAllStandardError());
    return std::exchange(trace, QString());
  }
  bool Asked(QProcess* player, const QString& request) {
    QElapsedTimer clock;
    clock.start();
    QString seen;
    while (!seen.contains(request) && clock.elapsed() < 3000) {
      QTest::qWait(50);
      seen += Requests(player);
    }
    return seen.contains(request);
  }

  desktop::PrivateBus bus;
  QTemporaryDir compositorHome;
  QProcess sway, pointer;
  QString trace;
  TrayWatcher tray;
  QDBusConnection trayBus{QString()};
};

}  // namespace

TEST_F(WaylandSession, TheWindowMovesResizesGoesToTheTrayAndKeepsItsSizeWhilePlaying) {
  // The place an X11 session kept.
  IniFile ini = IniFile::Load(root + "/Setting.ini");
  ini.SetValue("Windows", "Top", "1500");
  ini.SetValue("Windows", "Left", "2250");
  ASSERT_TRUE(ini.Save(root + "/Setting.ini"));
  QProcess* player = Launch({Song(0), Song(1)});
  QRect r = WindowWhen([](const QRect& shown) { return !shown.isEmpty(); });
  ASSERT_FALSE(r.isEmpty()) << "no window with the desktop entry's app id sonvale:\n"
                            << Requests(player).right(3000).toStdString();
  ASSERT_TRUE(StatusBecomes("Playing")) << qPrintable(PlaybackStatus());

  // The title strip moves the window once the pointer has gone the drag distance.
  const QPoint by(100, 60);
  Drag(On(r, Areas(r).picMain, {0.3, 0.5}), by);
  const QRect moved = WindowWhen([&](const QRect& m) { return m.topLeft() != r.topLeft(); });
  EXPECT_EQ(moved.size(), r.size());
  const QPoint went = moved.topLeft() - r.topLeft();
  EXPECT_GT(went.x(), by.x() / 2) << went.x() << "," << went.y();
  EXPECT_LE(went.x(), by.x());
  EXPECT_GT(went.y(), by.y() / 2);
  EXPECT_LE(went.y(), by.y());
  r = moved;

  // The grip sizes it from the press on.
  const QPoint grow(120, 80);
  Drag(On(r, Areas(r).picBarSize), grow);
  const QRect sized =
      WindowWhen([&](const QRect& s) { return s.size() == r.size() + QSize(grow.x(), grow.y()); });
  EXPECT_EQ(sized.size(), r.size() + QSize(grow.x(), grow.y()));
  EXPECT_EQ(sized.topLeft(), r.topLeft());
  r = sized;

  // The keys come from the compositor's keyboard: Space in the list pauses and plays again.
  // wtype's keyboard exists only while it runs, so it waits for the window to take the keyboard's
  // focus before it types, and for the key to arrive before it goes.
  Click(On(r, Areas(r).picPlayList, {0.5, 0.9}));
  for (const char* want : {"Paused", "Playing"}) {
    int code = -1;
    Run("wtype", {"-s", "400", " ", "-s", "200"}, &code);
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(StatusBecomes(want)) << qPrintable(PlaybackStatus());
  }

  // A file dragged in from another program is added to the list. The other program is tiled,
  // under the floating player.
  QProcess source;
  source.setProcessEnvironment(env);
  source.start(QString::fromUtf8(kDragSource), {Song(2)});
  ASSERT_TRUE(source.waitForStarted(5000));
  QRect sourceRect;
  QElapsedTimer clock;
  clock.start();
  while (sourceRect.isEmpty() && clock.elapsed() < 5000) {
    QTest::qWait(100);
    sourceRect = Rect(Window("sv-drag-source"));
  }
  ASSERT_FALSE(sourceRect.isEmpty());
  ASSERT_EQ(Rect(Window()), r) << "the player floats where it was";
  const QPoint from(sourceRect.left() + 20, sourceRect.center().y());
  Drag(from, On(r, Areas(r).picPlayList, {0.5, 0.5}) - from);
  // The list's last row, played from the keyboard, is the dropped song.
  Click(On(r, Areas(r).picPlayList, {0.5, 0.9}));
  Run("wtype", {"-s", "400", "-k", "End", "-k", "Return", "-s", "200"});
  QString title;
  clock.start();
  while (!title.contains("03 gamma") && clock.elapsed() < 5000) {
    QTest::qWait(100);
    title = Metadata();
  }
  EXPECT_TRUE(title.contains("03 gamma")) << qPrintable(title);
  source.kill();
  source.waitForFinished(3000);
  EXPECT_EQ(WindowWhen([&](const QRect& now) { return now == r; }), r);

  // A double click on the title strip and the maximise button ask the compositor to maximise,
  // the minimise button to minimise. Sway does neither for a floating window: it answers with the
  // size the window has, and the player, told nothing else, stays a normal window that still moves
  // and is saved as not maximised.
  Requests(player);
  Click(On(r, Areas(r).picMain, {0.3, 0.5}), 2);
  EXPECT_TRUE(Asked(player, "set_maximized()"));
  Click(On(r, Areas(r).cmdPlay[MainButton::Maximise]));
  EXPECT_TRUE(Asked(player, "set_maximized()")) << "the refused maximise is no restore";
  Click(On(r, Areas(r).cmdPlay[MainButton::Minimise]));
  EXPECT_TRUE(Asked(player, "set_minimized()"));
  EXPECT_EQ(WindowWhen([&](const QRect& now) { return now != r; }), r);
  Drag(On(r, Areas(r).picMain, {0.3, 0.5}), by);
  EXPECT_NE(WindowWhen([&](const QRect& m) { return m.topLeft() != r.topLeft(); }).topLeft(), r.topLeft())
      << "no move after a refused maximise";
  r = Rect(Window());

  // To the tray: the window goes, the icon is the tray's, and the icon's activation (a click in
  // the tray) brings the window back at its size. Past the player's check whether the icon is
  // seen, it stays gone.
  Click(On(r, Areas(r).cmdPlay[MainButton::ToTray]));
  EXPECT_TRUE(WindowWhen([](const QRect& gone) { return gone.isEmpty(); }).isEmpty());
  QTest::qWait(1500);
  EXPECT_TRUE(Rect(Window()).isEmpty()) << "the player did not find its icon in the tray";
  ASSERT_EQ(tray.listed.size(), 1) << qPrintable(tray.listed.join(' '));
  const QString item = tray.listed.first();
  int activated = -1;
  Run("dbus-send",
      {"--session", "--type=method_call", "--dest=" + item.section(u'/', 0, 0), "/" + item.section(u'/', 1),
       "org.kde.StatusNotifierItem.Activate", "int32:0", "int32:0"},
      &activated);
  EXPECT_EQ(activated, 0);
  EXPECT_EQ(WindowWhen([](const QRect& back) { return !back.isEmpty(); }).size(), r.size());
  Settle(r);

  // The exit button keeps the size; the place stays the one the X11 session kept.
  Click(On(r, Areas(r).cmdPlay[MainButton::Exit]));
  ASSERT_TRUE(desktop::FinishedWithin(player, 10000));
  ini = IniFile::Load(root + "/Setting.ini");
  const double tpp = MainLayout::TwipsPerPixel(96);
  EXPECT_EQ(ini.Value("Windows", "Width").toInt(), std::lround(r.width() * tpp));
  EXPECT_EQ(ini.Value("Windows", "Height").toInt(), std::lround(r.height() * tpp));
  EXPECT_EQ(ini.Value("Windows", "Maximized").toStdString(), "0");
  EXPECT_EQ(ini.Value("Windows", "Top").toStdString(), "1500");
  EXPECT_EQ(ini.Value("Windows", "Left").toStdString(), "2250");

  // Started again it has that size; maximised when it was, which it asks for before it is shown.
  ini.SetValue("Windows", "Maximized", "1");
  ASSERT_TRUE(ini.Save(root + "/Setting.ini"));
  QProcess* again = Launch({});
  const QRect back = WindowWhen([](const QRect& b) { return !b.isEmpty(); });
  EXPECT_EQ(back.size(), r.size());
  EXPECT_TRUE(Asked(again, "set_maximized()"));
}

#include "WaylandTest.moc"
