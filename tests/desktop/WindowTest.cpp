// The window's side of the desktop: keys, paths opened from outside, coming forward, and what the
// bus hears when the user works the window's own controls.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "DesktopSupport.h"
#include "app/ArtCache.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "controls/clsListViewControl.h"
#include "controls/clsNotifyIcon.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"
#include "desktop/MprisPlayer.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

class DesktopWindow : public desktop::PlayerCopy {
 protected:
  void SetUp() override {
    PlayerCopy::SetUp();
    w = std::make_unique<frmMain>(settings);
    ASSERT_TRUE(w->ok());
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  }
  void TearDown() override {
    if (w) w->cmdPlay_Click(10);
    w.reset();
    PlayerCopy::TearDown();
  }
  frmPlayList* Page() const { return w->PlayList()->Active(); }
  int Playing() const { return Page()->List().IndexOfPlaying(); }
  AudioLibrary::Activity State() const {
    return AudioLibrary::Activity(w->audio().Library().ChannelIsActive(w->audio().CurrentStream));
  }
  // A key as the keyboard gives it: to the widget with the focus, or the window without one.
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
    const QString text = key == Qt::Key_Space && mods == Qt::NoModifier ? QStringLiteral(" ") : QString();
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(to, &release);
  }

  std::unique_ptr<frmMain> w;
};

TEST_F(DesktopWindow, OpenedPathsAreAddedAsADropAndTheFirstAddedSongPlays) {
  Page()->Core().AddFile(Song(2));
  Page()->Filter("gamma", true);  // a search in the box does not hide what comes
  w->OpenPaths({root + "/music", root + "/notes.txt"});
  const clsListView& list = Page()->List();
  ASSERT_EQ(list.ListCount(), 4) << "the folder's three songs after the one that was there";
  EXPECT_EQ(list.ArrItem(1)->File, Song(0));
  EXPECT_EQ(Playing(), 1);
  EXPECT_EQ(State(), AudioLibrary::Playing);

  // A playlist file among the paths: that list alone, as a drop does it.
  QFile m3u(root + "/list.m3u8");
  ASSERT_TRUE(m3u.open(QIODevice::WriteOnly));
  m3u.write("music/03 gamma.wav\n");
  m3u.close();
  w->OpenPaths({root + "/list.m3u8", Song(0)});
  ASSERT_EQ(list.ListCount(), 5);
  EXPECT_EQ(list.ArrItem(4)->File, Song(2));
  EXPECT_EQ(Playing(), 4);
  // Nothing added: what plays plays on.
  w->OpenPaths({root + "/notes.txt"});
  EXPECT_EQ(Playing(), 4);
}

TEST_F(DesktopWindow, RaiseBringsTheWindowBackFromTheTrayOrMinimised) {
  w->TrayIcon()->AvailableHook = [] { return true; };
  w->ToggleWindow();
  ASSERT_FALSE(w->isVisible());
  w->RaiseWindow();
  EXPECT_TRUE(w->isVisible());
  EXPECT_FALSE(w->TrayIcon()->Shown()) << "back from the tray, the icon goes";
  w->showMinimized();
  QTest::qWait(20);
  w->RaiseWindow();
  EXPECT_FALSE(w->isMinimized());
  EXPECT_TRUE(w->isVisible());
}

TEST_F(DesktopWindow, KeysWorkTheTransportUnlessTheSearchBoxHasTheFocus) {
  w->OpenPaths({Song(0), Song(1), Song(2)});
  ASSERT_EQ(Playing(), 0);
  QApplication::setActiveWindow(w.get());
  Page()->ListWindow()->setFocus();
  QTest::qWait(20);
  ASSERT_EQ(QApplication::focusWidget(), Page()->ListWindow());

  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    AudioLibrary::Activity state;
    int playing;
  } cases[] = {
      {Qt::Key_Space, Qt::NoModifier, AudioLibrary::Paused, 0},
      {Qt::Key_Space, Qt::NoModifier, AudioLibrary::Playing, 0},
      {Qt::Key_Right, Qt::ControlModifier, AudioLibrary::Playing, 1},
      {Qt::Key_Right, Qt::ControlModifier, AudioLibrary::Playing, 2},
      {Qt::Key_Left, Qt::ControlModifier, AudioLibrary::Playing, 1},
      {Qt::Key_MediaTogglePlayPause, Qt::NoModifier, AudioLibrary::Paused, 1},
      {Qt::Key_MediaPlay, Qt::NoModifier, AudioLibrary::Playing, 1},
      {Qt::Key_MediaNext, Qt::NoModifier, AudioLibrary::Playing, 2},
      {Qt::Key_MediaPrevious, Qt::NoModifier, AudioLibrary::Playing, 1},
      {Qt::Key_MediaPause, Qt::NoModifier, AudioLibrary::Paused, 1},
      {Qt::Key_MediaStop, Qt::NoModifier, AudioLibrary::Stopped, 1},
      {Qt::Key_Space, Qt::NoModifier, AudioLibrary::Playing, 1},  // after a stop: the last song again
      {Qt::Key_Left, Qt::NoModifier, AudioLibrary::Playing, 1},   // plain arrows stay the list's
  };
  for (const Case& c : cases) {
    Key(c.key, c.mods);
    EXPECT_EQ(State(), c.state) << "key " << std::hex << c.key;
    EXPECT_EQ(Playing(), c.playing) << "key " << std::hex << c.key;
  }

  Key(Qt::Key_F, Qt::ControlModifier);
  QLineEdit* search = w->SearchBox()->Edit();
  ASSERT_EQ(QApplication::focusWidget(), search);
  Key(Qt::Key_Space);
  Key(Qt::Key_Right, Qt::ControlModifier);
  Key(Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(search->text(), " ") << "the box keeps its own keys";
  EXPECT_EQ(State(), AudioLibrary::Playing);
  EXPECT_EQ(Playing(), 1);
}

TEST_F(DesktopWindow, TheWindowsOwnControlsAreAnnouncedOnTheBus) {
  desktop::PrivateBus bus;
  ASSERT_FALSE(bus.Address().isEmpty());
  QDBusConnection conn = QDBusConnection::connectToBus(bus.Address(), "window-test");
  ASSERT_TRUE(conn.isConnected());
  ArtCache art(home.path() + "/art");
  auto mpris = std::make_unique<MprisPlayer>(*w, art, conn);
  ASSERT_TRUE(mpris->Register());
  EXPECT_EQ(mpris->ServiceName(), "org.mpris.MediaPlayer2.sonvale");

  QProcess monitor;
  env.insert("DBUS_SESSION_BUS_ADDRESS", bus.Address());
  monitor.setProcessEnvironment(env);
  monitor.start("dbus-monitor", {"--session", "type='signal',member='PropertiesChanged'"});
  ASSERT_TRUE(monitor.waitForStarted(5000));
  QTest::qWait(300);
  QString seen;
  auto next = [&]() {
    QTest::qWait(150);  // the announcement follows once the event loop is back
    monitor.waitForReadyRead(500);
    const QString out = QString::fromUtf8(monitor.readAllStandardOutput());
    seen += out;
    return out;
  };

  struct Case {
    const char* what;
    std::function<void()> act;
    QStringList heard;
  } cases[] = {
      {"a song added and started",
       [&] {
         w->OpenPaths({Song(0), Song(1)});
       },
       {"\"PlaybackStatus\"", "\"Playing\"", "\"Metadata\"", "\"01 alpha\"", "\"CanGoNext\""}},
      {"the next button", [&] { w->cmdPlay_Click(4); }, {"\"Metadata\"", "\"02 beta\""}},
      {"the pause button", [&] { w->cmdPlay_Click(1); }, {"\"PlaybackStatus\"", "\"Paused\""}},
      {"the play-mode button", [&] { w->cmdPlay_Click(5); }, {"\"Shuffle\"", "boolean true"}},
      {"the volume bar", [&] { w->VolumeBar()->SetValue(2500); }, {"\"Volume\"", "double 0.25"}},
      {"the stop button",
       [&] { w->cmdPlay_Click(2); },
       {"\"PlaybackStatus\"", "\"Stopped\"", "\"Metadata\""}},
  };
  for (const Case& c : cases) {
    c.act();
    const QString out = next();
    for (const QString& h : c.heard)
      EXPECT_TRUE(out.contains(h)) << c.what << ": " << h.toStdString() << "\n" << out.toStdString();
  }
  // Nothing changed, nothing said.
  w->cmdPlay_Click(1);  // pause while stopped does nothing
  EXPECT_FALSE(next().contains("PropertiesChanged"));
  monitor.kill();
  monitor.waitForFinished(2000);
  mpris.reset();
  conn.disconnectFromBus("window-test");
}

}  // namespace
