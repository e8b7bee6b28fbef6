// The real player as a screen reader meets it over AT-SPI: its own X server (Xvfb), a private
// session bus with at-spi2-core's registry, and a driver on python3-pyatspi that finds objects
// by role and name, presses them, reads their values and states, and types on the X server's
// keyboard. No pointer event is made. The names come from a table per language, so another
// language is one more table.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "DesktopSupport.h"

namespace {

struct ReaderTexts {
  const char* language;  // LANGUAGE of the session
  const char* next;
  const char* playingMark;
  const char* seekBar;
  const char* tabStrip;
  const char* lyricsDescription;
  const char* playlist;  // a new playlist's name: its tab and its list
  // What the focus lands on from the tab strip with each Tab, round to the strip again (the
  // player plays, so 暫停 stands where 播放 was, and the play mode is 循環播放).
  std::vector<const char*> tabOrder;
};

const ReaderTexts kTraditionalChinese = {
    "zh_TW",
    "下一首",
    "正在播放",
    "播放位置",
    "播放清單分頁",
    "歌詞",
    "播放清單",
    {"播放清單", "搜尋目前的播放清單", "播放位置", "音量", "暫停", "停止", "上一首", "下一首", "循環播放",
     "等化器", "選單", "隱藏到系統匣", "最小化視窗", "最大化視窗", "結束程式", "播放清單"},
};

// The roles along the same round, whatever the language.
const std::vector<const char*> kRoundRoles = {"list",        "text",        "slider",      "slider",
                                              "push button", "push button", "push button", "push button",
                                              "push button", "push button", "push button", "push button",
                                              "push button", "push button", "push button", "page tab"};

// X keysyms the driver types.
constexpr const char* kTab = "ff09";
constexpr const char* kShift = "ffe1";
constexpr const char* kReturn = "ff0d";
constexpr const char* kEnd = "ff57";
constexpr const char* kPageUp = "ff55";

void PrintTo(const ReaderTexts& t, std::ostream* out) { *out << t.language; }

class ScreenReader : public desktop::PlayerCopy, public ::testing::WithParamInterface<ReaderTexts> {
 protected:
  void SetUp() override {
    PlayerCopy::SetUp();
    const ReaderTexts& t = GetParam();
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/Xvfb"))) GTEST_SKIP() << "Xvfb is not installed";
    if (QProcess::execute(QStringLiteral("/usr/bin/python3"), {"-c", "import pyatspi"}) != 0)
      GTEST_SKIP() << "python3-pyatspi is not installed";
    if (!QFileInfo::exists(QStringLiteral("/usr/libexec/at-spi-bus-launcher")))
      GTEST_SKIP() << "at-spi2-core is not installed";
    ASSERT_FALSE(bus.Address().isEmpty()) << "dbus-daemon did not start";
    // The display number comes on the server's standard output once it is ready.
    xvfb.start(QStringLiteral("Xvfb"),
               {"-displayfd", "1", "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    QElapsedTimer clock;
    clock.start();
    while (!xvfb.canReadLine() && xvfb.state() != QProcess::NotRunning && clock.elapsed() < 10000)
      xvfb.waitForReadyRead(100);
    const QString display = QString::fromUtf8(xvfb.readLine()).trimmed();
    if (display.isEmpty()) GTEST_SKIP() << "Xvfb did not start";
    env.insert("DISPLAY", ":" + display);
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("QT_ACCESSIBILITY", "1");
    env.insert("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    env.insert("LANGUAGE", t.language);
    env.insert("XDG_RUNTIME_DIR", runtime.path());
    // The second song has lyrics, one line a second.
    QFile lrc(root + "/music/02 beta.lrc");
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    for (int s = 0; s < 40; ++s)
      lrc.write(QStringLiteral("[00:%1.00]第%2行\n").arg(s, 2, 10, QChar('0')).arg(s).toUtf8());
    lrc.close();
    player = Launch({Song(0), Song(1), Song(2)});

    driver.setProcessEnvironment(env);
    driver.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SV_TEST_DATA "/../desktop/atspi_driver.py")});
    ASSERT_TRUE(driver.waitForStarted(5000));
    if (!Ask({"wait_app", "Sonvale", 20}).value("ok").toBool())
      GTEST_SKIP() << "the accessibility registry did not start, or the player never appeared on it: "
                   << qPrintable(QString::fromUtf8(driver.readAllStandardError()));
    // What a window manager does for a new window: the keyboard goes to it.
    ASSERT_TRUE(Ask({"focus_window", 100}).value("ok").toBool());
  }
  void TearDown() override {
    if (driver.state() != QProcess::NotRunning) {
      driver.closeWriteChannel();
      if (!driver.waitForFinished(3000)) driver.kill();
    }
    PlayerCopy::TearDown();  // the player goes before its display
    if (xvfb.state() != QProcess::NotRunning) {
      xvfb.terminate();
      if (!xvfb.waitForFinished(3000)) xvfb.kill();
    }
  }

  // One command to the driver, its reply.
  QJsonObject Ask(const QJsonArray& command) {
    driver.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + "\n");
    QElapsedTimer clock;
    clock.start();
    while (!driver.canReadLine() && driver.state() == QProcess::Running && clock.elapsed() < 20000)
      driver.waitForReadyRead(100);
    const QJsonObject reply = QJsonDocument::fromJson(driver.readLine()).object();
    EXPECT_FALSE(reply.contains("error")) << qPrintable(reply.value("error").toString());
    return reply;
  }
  void Key(const char* keysym, const char* held = nullptr) {
    QJsonArray command{"key", keysym};
    if (held) command.append(held);
    ASSERT_TRUE(Ask(command).value("ok").toBool());
  }
  // The focused object once it is `want` ("role: name"), or what it is after a few seconds: the
  // player takes the key and tells the registry in its own time.
  QString FocusBecomes(const QString& want) {
    QString now;
    QElapsedTimer clock;
    clock.start();
    while ((now = Focused()) != want && clock.elapsed() < 3000) QTest::qWait(50);
    return now;
  }
  static QString RoleAndName(const char* role, const char* name) {
    return QString::fromUtf8(role) + ": " + QString::fromUtf8(name);
  }
  // The innermost object that has the focus (a tab rather than its strip), as "role: name".
  QString Focused() {
    const QJsonArray focused = Ask({"focused"}).value("focused").toArray();
    if (focused.isEmpty()) return QStringLiteral("(nothing)");
    const QJsonObject o = focused.last().toObject();
    return o.value("role").toString() + ": " + o.value("name").toString();
  }
  QString PlayingRow(QString* description = nullptr) {
    const QJsonArray rows = Ask({"playing_row"}).value("rows").toArray();
    if (rows.size() != 1) return QStringLiteral("(%1 playing rows)").arg(rows.size());
    if (description) *description = rows[0].toObject().value("description").toString();
    return rows[0].toObject().value("name").toString();
  }
  bool WaitForPlaying(const QString& title) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 5000) {
      if (PlayingRow().startsWith(title)) return true;
      QTest::qWait(100);
    }
    return false;
  }

  desktop::PrivateBus bus;
  QProcess xvfb, driver;
  QProcess* player = nullptr;
};

}  // namespace

TEST_P(ScreenReader, FindsPressesAndReadsTheControls) {
  const ReaderTexts& t = GetParam();
  ASSERT_TRUE(WaitForPlaying("01 alpha")) << qPrintable(PlayingRow());
  EXPECT_TRUE(Ask({"describe", "label", "01 alpha"}).value("found").toBool())
      << "the song area names the song";

  const QJsonObject next = Ask({"describe", "push button", t.next});
  ASSERT_TRUE(next.value("found").toBool()) << t.next << " is no push button by that name";
  EXPECT_TRUE(next.value("actions").toArray().contains("Press"));
  ASSERT_TRUE(Ask({"action", "push button", t.next, "Press"}).value("ok").toBool());
  EXPECT_TRUE(WaitForPlaying("02 beta")) << qPrintable(PlayingRow());
  QString mark;
  EXPECT_EQ(PlayingRow(&mark), "02 beta, 1:00");
  EXPECT_EQ(mark, QString::fromUtf8(t.playingMark));

  const QJsonObject seek = Ask({"slider", t.seekBar});
  ASSERT_TRUE(seek.value("found").toBool());
  EXPECT_GE(seek.value("value").toDouble(), 0);
  EXPECT_LT(seek.value("value").toDouble(), 10);
  EXPECT_NEAR(seek.value("maximum").toDouble(), 60, 0.5);
  EXPECT_TRUE(QRegularExpression("^0:0\\d / 1:00$").match(seek.value("text").toString()).hasMatch())
      << qPrintable(seek.value("text").toString());

  // The lyrics tell their current line.
  QString line;
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 5000 && !line.startsWith(u'第')) {
    line = Ask({"describe_by_description", "label", t.lyricsDescription}).value("name").toString();
    QTest::qWait(100);
  }
  EXPECT_TRUE(QRegularExpression("^第\\d+行$").match(line).hasMatch()) << qPrintable(line);
}

TEST_P(ScreenReader, TabGoesRoundTheWindowAndASongPlaysFromTheKeyboard) {
  const ReaderTexts& t = GetParam();
  ASSERT_TRUE(WaitForPlaying("01 alpha")) << qPrintable(PlayingRow());
  ASSERT_TRUE(Ask({"grab_focus", "page tab list", t.tabStrip}).value("ok").toBool());
  QElapsedTimer clock;
  const QString strip = RoleAndName("page tab", t.playlist);
  EXPECT_EQ(FocusBecomes(strip), strip);
  ASSERT_EQ(t.tabOrder.size(), kRoundRoles.size());
  QStringList seen, want;
  for (size_t i = 0; i < t.tabOrder.size(); ++i) {
    want << RoleAndName(kRoundRoles[i], t.tabOrder[i]);
    Key(kTab);
    seen << FocusBecomes(want.last());
  }
  EXPECT_EQ(seen, want) << qPrintable(seen.join(" | "));
  Key(kTab, kShift);  // and back
  EXPECT_EQ(FocusBecomes(want[want.size() - 2]), want[want.size() - 2]);

  // The seek bar moves by the keys: Page Up is ten seconds on.
  for (const QString& name : {want.last(), want[0], want[1], want[2]}) {
    Key(kTab);
    ASSERT_EQ(FocusBecomes(name), name);
  }
  const double before = Ask({"slider", t.seekBar}).value("value").toDouble();
  Key(kPageUp);
  double after = before;
  clock.start();
  while (after < before + 5 && clock.elapsed() < 3000)
    after = Ask({"slider", t.seekBar}).value("value").toDouble();
  EXPECT_NEAR(after, before + 10, 1.5);

  // Back to the list, to its last song, and Enter plays it.
  Key(kTab, kShift);
  ASSERT_EQ(FocusBecomes(want[1]), want[1]);
  Key(kTab, kShift);
  ASSERT_EQ(FocusBecomes(want[0]), want[0]);
  Key(kEnd);
  const QString row = RoleAndName("list item", "03 gamma, 1:00");
  EXPECT_EQ(FocusBecomes(row), row) << "the focused row is what the reader hears";
  Key(kReturn);
  EXPECT_TRUE(WaitForPlaying("03 gamma")) << qPrintable(PlayingRow());
}

INSTANTIATE_TEST_SUITE_P(Languages, ScreenReader, ::testing::Values(kTraditionalChinese),
                         [](const ::testing::TestParamInfo<ReaderTexts>& info) {
                           return std::string(info.param.language);
                         });
