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
#include <QRegularExpression>
#include <QStandardPaths>

#include "DesktopSupport.h"
#include "app/MainLayout.h"
#include "controls/DesktopLyricsPlace.h"
#include "controls/DesktopLyricsUnlock.h"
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
    QString display, ipc;
    if (!Nested()) {
      const QString why = StartCompositor(sway, compositorHome.path(),
                                          "output HEADLESS-1 resolution 1280x800\n"
                                          "xwayland disable\n"
                                          "for_window [app_id=\"sonvale\"] floating enable\n",
                                          {{"WLR_BACKENDS", "headless"}}, &display, &ipc);
      if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    } else {
      // Outputs that go away for real: a compositor whose outputs are windows of another, where
      // closing a window unplugs its output. (The headless backend refuses to turn an output off.)
      QString host;
      QString why = StartCompositor(hostSway, compositorHome.path() + "/host",
                                    "output HEADLESS-1 resolution 2400x1000\n"
                                    "xwayland disable\n"
                                    "for_window [app_id=\"wlroots\"] floating enable\n",
                                    {{"WLR_BACKENDS", "headless"}}, &host, &hostIpc);
      if (why.isEmpty())
        why =
            StartCompositor(sway, compositorHome.path() + "/nested",
                            "output WL-1 resolution 1024x768 position 0 0\n"
                            "output WL-2 resolution 1024x768 position 1024 0\n"
                            "output WL-3 resolution 1024x768 position 1024 0\n"
                            "xwayland disable\n"
                            "for_window [app_id=\"sonvale\"] floating enable\n",
                            {{"WLR_BACKENDS", "wayland"}, {"WLR_WL_OUTPUTS", "2"}, {"WAYLAND_DISPLAY", host}},
                            &display, &ipc);
      if (!why.isEmpty()) GTEST_SKIP() << why.toStdString();
    }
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
    for (QProcess* p : {&sway, &hostSway})
      if (p->state() != QProcess::NotRunning) {
        p->terminate();
        if (!p->waitForFinished(3000)) p->kill();
      }
  }
  // Two outputs that can be unplugged, in place of one that stays.
  virtual bool Nested() const { return false; }

  // Starts sway in `dir` with `config` and `settings` on top of a bare environment; an empty
  // answer once its display and its IPC socket are there, else why not.
  static QString StartCompositor(QProcess& process, const QString& dir, const QByteArray& config,
                                 const QList<std::pair<QString, QString>>& settings, QString* display,
                                 QString* ipc) {
    QDir().mkpath(dir + "/runtime");
    QFile file(dir + "/config");
    if (!file.open(QIODevice::WriteOnly)) return "cannot write " + file.fileName();
    file.write(config);
    file.close();
    QFile::setPermissions(dir + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QStringList command{"sway", "-c", dir + "/config"};
    if (geteuid() == 0) {
      // Every folder up to the runtime one is to be passed through by the unprivileged account.
      for (QString d = dir; d.startsWith(QDir::tempPath() + "/"); d = QFileInfo(d).path())
        QFile::setPermissions(d, QFile::permissions(d) | QFile::ExeOther | QFile::ReadOther);
      QFile::setPermissions(dir + "/config", QFile::permissions(dir + "/config") | QFile::ReadOther);
      if (QProcess::execute("chown", {QString::fromUtf8(kNobody) + ":" + kNobody, dir + "/runtime"}) != 0)
        return "cannot hand the compositor's runtime folder to an unprivileged account";
      command = QStringList{"setpriv", "--reuid", kNobody, "--regid", kNobody, "--clear-groups"} + command;
    }
    QProcessEnvironment swayEnv;
    swayEnv.insert("PATH", qEnvironmentVariable("PATH"));
    swayEnv.insert("HOME", dir);
    swayEnv.insert("XDG_RUNTIME_DIR", dir + "/runtime");
    swayEnv.insert("WLR_LIBINPUT_NO_DEVICES", "1");
    swayEnv.insert("WLR_RENDERER", "pixman");
    for (const auto& [name, value] : settings) swayEnv.insert(name, value);
    process.setProcessEnvironment(swayEnv);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.takeFirst(), command);
    QElapsedTimer clock;
    clock.start();
    while ((display->isEmpty() || ipc->isEmpty()) && process.state() != QProcess::NotRunning &&
           clock.elapsed() < 10000) {
      QTest::qWait(50);
      for (const QString& f : QDir(dir + "/runtime").entryList(QDir::System)) {
        if (f.startsWith("wayland-") && !f.endsWith(".lock")) *display = dir + "/runtime/" + f;
        if (f.startsWith("sway-ipc.")) *ipc = dir + "/runtime/" + f;
      }
    }
    if (display->isEmpty() || ipc->isEmpty())
      return "sway did not start:\n" + QString::fromUtf8(process.readAll().right(2000));
    return QString();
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
    if (by != by / steps * steps)
      Pointer(QStringLiteral("move %1 %2").arg(by.x() % steps).arg(by.y() % steps));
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
  // A window in the compositor's tree, or an empty object; `output` and `workspace`, where it
  // stands, and `stack`, the floating windows of its workspace from the lowest up.
  QJsonObject Node(const std::function<bool(const QJsonObject&)>& match, QString* output = nullptr,
                   QStringList* stack = nullptr, QString* workspace = nullptr) {
    const QJsonDocument tree = QJsonDocument::fromJson(Run("swaymsg", {"-r", "-t", "get_tree"}).toUtf8());
    struct Place {
      QString output, workspace;
      QJsonArray floating;
    };
    std::function<QJsonObject(const QJsonObject&, const Place&)> find = [&](const QJsonObject& node,
                                                                            const Place& at) {
      if (match(node)) {
        if (output) *output = at.output;
        if (workspace) *workspace = at.workspace;
        if (stack) {
          stack->clear();
          for (const QJsonValue& f : at.floating) *stack << f.toObject().value("name").toString();
        }
        return node;
      }
      Place here = at;
      if (node.value("type") == "output") here.output = node.value("name").toString();
      if (node.value("type") == "workspace") here.workspace = node.value("name").toString();
      for (const char* children : {"nodes", "floating_nodes"}) {
        const QJsonArray list = node.value(children).toArray();
        Place inner = here;
        if (children[0] == 'f') inner.floating = list;
        for (const QJsonValue& c : list)
          if (QJsonObject found = find(c.toObject(), inner); !found.isEmpty()) return found;
      }
      return QJsonObject();
    };
    return find(tree.object(), Place());
  }
  static bool IsLyrics(const QJsonObject& node) {
    return node.value("app_id") == "sonvale" &&
           QStringList{"桌面歌詞", "桌面歌词", "Desktop lyrics"}.contains(node.value("name").toString());
  }
  // The player's main window (or another program's by its app id).
  QJsonObject Window(const QString& appId = QStringLiteral("sonvale")) {
    return Node([&appId](const QJsonObject& n) { return n.value("app_id") == appId && !IsLyrics(n); });
  }
  QJsonObject Lyrics(QString* output = nullptr, QStringList* stack = nullptr) {
    return Node(IsLyrics, output, stack);
  }
  QRect LyricsWhen(const std::function<bool(const QRect&)>& done) {
    QElapsedTimer clock;
    clock.start();
    QRect r;
    do {
      r = Rect(Lyrics());
      if (done(r)) break;
      QTest::qWait(50);
    } while (clock.elapsed() < 5000);
    return r;
  }
  // The outputs of the compositor the player is on, by name.
  QMap<QString, QRect> Outputs() {
    QMap<QString, QRect> out;
    for (const QJsonValue& o :
         QJsonDocument::fromJson(Run("swaymsg", {"-r", "-t", "get_outputs"}).toUtf8()).array())
      if (o.toObject().value("active").toBool())
        out.insert(o.toObject().value("name").toString(), Rect(o.toObject()));
    return out;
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
  // Timed lyrics beside `song`, a line a few seconds.
  static void WriteLyrics(const QString& song) {
    QFile lrc(QString(song).replace(".wav", ".lrc"));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:00.10]the first line of the song\n[00:20.00]the second line\n[00:40.00]the third\n");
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
  QProcess sway, hostSway, pointer;
  QString hostIpc;  // the compositor that holds the nested one's outputs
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

// The desktop lyrics where the compositor places every window: it moves and sizes them for the
// user, a lock takes every click away from them, the control a menu brings up unlocks them, and
// they are an ordinary window that another one covers once raised: xdg-shell has no request to
// stay on top. Where a click lands shows as the compositor's focus and in the player's protocol
// trace. Sway 1.7 finds the window under the pointer by its frame, not by its surface's input
// region: a click on the locked lyrics reaches no surface at all, theirs or the one below (later
// sways, and X11 in the X11 test, hand it to the window below).
TEST_F(WaylandSession, DesktopLyricsMoveResizeLockUnlockAndStayOrdinary) {
  WriteLyrics(Song(0));
  QProcess* player = Launch({Song(0)});
  const QRect r = WindowWhen([](const QRect& shown) { return !shown.isEmpty(); });
  ASSERT_FALSE(r.isEmpty()) << Requests(player).right(3000).toStdString();
  ASSERT_TRUE(StatusBecomes("Playing")) << qPrintable(PlaybackStatus());
  auto focused = [this] {
    const QJsonObject n = Node([](const QJsonObject& node) { return node.value("focused").toBool(); });
    return IsLyrics(n) ? QStringLiteral("lyrics") : n.value("app_id").toString();
  };

  // Ctrl+L in the main window.
  Click(On(r, Areas(r).picPlayList, {0.5, 0.9}));
  Run("wtype", {"-s", "400", "-M", "ctrl", "l", "-m", "ctrl", "-s", "200"});
  QRect lyrics = LyricsWhen([](const QRect& shown) { return !shown.isEmpty(); });
  ASSERT_FALSE(lyrics.isEmpty()) << Requests(player).right(3000).toStdString();
  QTest::qWait(300);
  lyrics = Rect(Lyrics());

  // Sized from the right edge, then moved by the middle to below the main window.
  Drag(QPoint(lyrics.right() - 2, lyrics.center().y()), QPoint(80, 0));
  const QRect wider = LyricsWhen([&](const QRect& w) { return w.width() == lyrics.width() + 80; });
  EXPECT_EQ(wider.width(), lyrics.width() + 80);
  EXPECT_EQ(wider.topLeft(), lyrics.topLeft());
  lyrics = wider;
  const QPoint free(r.center().x(), r.bottom() + 20 + lyrics.height() / 2);
  ASSERT_LT(free.y() + lyrics.height() / 2, 800) << "room below the main window";
  Drag(lyrics.center(), free - lyrics.center());
  const QRect moved = LyricsWhen([&](const QRect& m) { return m.topLeft() != lyrics.topLeft(); });
  EXPECT_EQ(moved.size(), lyrics.size());
  EXPECT_LE((moved.center() - free).manhattanLength(), 2) << moved.center().x() << "," << moved.center().y();
  lyrics = moved;
  const QPoint middle = lyrics.center();
  auto clickReaches = [&] {
    Requests(player);
    Click(middle);
    return Requests(player).contains(QRegularExpression("wl_pointer@\\d+\\.button\\("));
  };
  EXPECT_TRUE(clickReaches());
  EXPECT_EQ(focused(), "lyrics");

  // Locked from their own menu (its first entry), the click is not theirs, and the window stays
  // where it was.
  PointAt(middle);
  Pointer("press right");
  Pointer("release right");
  Requests(player);
  Run("wtype", {"-s", "300", "-k", "Down", "-k", "Return", "-s", "200"});
  EXPECT_TRUE(Asked(player, "set_input_region"));
  EXPECT_FALSE(clickReaches());
  EXPECT_EQ(Rect(Lyrics()), lyrics);
  // The control the lock brought up goes unused: its corner is then the lyrics' own, locked.
  const QPoint control(lyrics.right() - 12, lyrics.top() + 10);
  QTest::qWait(DesktopLyricsUnlock::kShownMs + 500);
  Click(control);
  EXPECT_FALSE(clickReaches());

  // The main menu from the keyboard (F10), its desktop lyrics entry (the one before the last)
  // gone over but not taken, brings up the unlock control at the lyrics' top right corner.
  Click(On(r, Areas(r).picPlayList, {0.5, 0.5}));
  Run("wtype", {"-s", "400", "-k", "F10", "-s", "300", "-k", "Up", "-s", "100", "-k", "Up", "-s", "300", "-k",
                "Escape", "-s", "200"});
  Click(control);
  EXPECT_TRUE(clickReaches()) << "unlocked, the lyrics take the click again";

  // Moved over the main window's lower edge, they are above it until it is raised; then the main
  // window takes the click where the two overlap.
  Drag(middle, QPoint(0, r.bottom() - lyrics.top() - 10));
  lyrics = LyricsWhen([&](const QRect& m) { return m.topLeft() != lyrics.topLeft(); });
  const QPoint overlap(lyrics.center().x(), r.bottom() - 5);
  ASSERT_TRUE(lyrics.contains(overlap) && r.contains(overlap));
  Click(overlap);
  EXPECT_EQ(focused(), "lyrics");
  Click(On(r, Areas(r).picPlayList, {0.5, 0.5}));
  Click(overlap);
  EXPECT_EQ(focused(), "sonvale") << "no window of xdg-shell stays on top";

  // The size the compositor gave is what the player keeps for this screen.
  Click(On(r, Areas(r).cmdPlay[MainButton::Exit]));
  ASSERT_TRUE(desktop::FinishedWithin(player, 10000));
  const QString kept = IniFile::Load(root + "/Setting.ini")
                           .Value("DesktopLyrics", DesktopLyricsPlace::LayoutKey({QRect(0, 0, 1280, 800)}));
  EXPECT_EQ(DesktopLyricsPlace::Parse(kept).rect.size(), lyrics.size()) << kept.toStdString();
}

// A second output unplugged for real while the lyrics stand on it: the compositor brings them
// onto the output that is left, the player hears the screen go and come back, and the lyrics
// stay shown and can be dragged onto the new one. Under Wayland only the compositor places
// windows, so the place the player keeps for two screens comes back where it places them itself
// (X11).
class WaylandTwoOutputs : public WaylandSession {
 protected:
  bool Nested() const override { return true; }
};

TEST_F(WaylandTwoOutputs, DesktopLyricsOnAnOutputThatGoesComeOntoTheOther) {
  WriteLyrics(Song(0));
  IniFile ini = IniFile::Load(root + "/Setting.ini");
  ini.SetValue("Setting", "DesktopLyrics", "1");
  ASSERT_TRUE(ini.Save(root + "/Setting.ini"));
  QProcess* player = Launch({Song(0)});
  const QMap<QString, QRect> outputs = Outputs();
  ASSERT_EQ(outputs.keys(), (QStringList{"WL-1", "WL-2"}));
  const QRect first = outputs.value("WL-1"), second = outputs.value("WL-2");
  QRect lyrics = LyricsWhen([](const QRect& shown) { return !shown.isEmpty(); });
  ASSERT_FALSE(lyrics.isEmpty()) << Requests(player).right(3000).toStdString();
  QTest::qWait(300);
  lyrics = Rect(Lyrics());
  // The output the lyrics stand on, empty while their workspace is out of sight.
  auto outputOf = [this] {
    QString on, workspace;
    Node(IsLyrics, &on, nullptr, &workspace);
    for (const QJsonValue& w :
         QJsonDocument::fromJson(Run("swaymsg", {"-r", "-t", "get_workspaces"}).toUtf8()).array())
      if (w.toObject().value("name") == workspace && !w.toObject().value("visible").toBool())
        return QString();
    return on;
  };

  Drag(lyrics.center(), second.center() - lyrics.center());
  lyrics = LyricsWhen([&](const QRect& m) { return second.contains(m.center()); });
  EXPECT_TRUE(second.contains(lyrics.center())) << lyrics.x() << "," << lyrics.y();
  EXPECT_EQ(outputOf(), "WL-2");

  // The host closes the output's window: the output is gone, and its wl_output with it.
  Requests(player);
  int code = -1;
  Run("swaymsg", {"-s", hostIpc, "[title=\"wlroots - WL-2\"] kill"}, &code);
  ASSERT_EQ(code, 0);
  QElapsedTimer clock;
  clock.start();
  while (Outputs().size() != 1 && clock.elapsed() < 5000) QTest::qWait(100);
  ASSERT_EQ(Outputs().keys(), QStringList{"WL-1"});
  EXPECT_TRUE(Asked(player, "wl_registry@2.global_remove("));
  clock.start();
  while (outputOf() != "WL-1" && clock.elapsed() < 5000) QTest::qWait(100);
  EXPECT_EQ(outputOf(), "WL-1") << "in sight on the output that is left";
  lyrics = Rect(Lyrics());
  EXPECT_TRUE(first.contains(lyrics.center())) << lyrics.x() << "," << lyrics.y();
  EXPECT_EQ(player->state(), QProcess::Running);

  // A new output where the old one was: the player binds it, and the lyrics move onto it.
  Run("swaymsg", {"create_output"}, &code);
  ASSERT_EQ(code, 0);
  clock.start();
  while (Outputs().size() != 2 && clock.elapsed() < 5000) QTest::qWait(100);
  const QMap<QString, QRect> again = Outputs();
  ASSERT_EQ(again.size(), 2);
  const QString added = again.lastKey();
  EXPECT_EQ(again.value(added), second);
  EXPECT_TRUE(Asked(player, "\"wl_output\""));
  EXPECT_EQ(outputOf(), "WL-1") << "a new output takes no window";
  Drag(lyrics.center(), second.center() - lyrics.center());
  lyrics = LyricsWhen([&](const QRect& m) { return second.contains(m.center()); });
  EXPECT_EQ(outputOf(), added);
  EXPECT_EQ(player->state(), QProcess::Running);
}

#include "WaylandTest.moc"
