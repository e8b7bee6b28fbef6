// The desktop lyrics on a real X server with a window manager, through the pointer as a user
// moves it: open, drag, resize, lock and click through to the window below, unlock, a restart
// that opens them where they were, and a screen that goes away.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "X11Session.h"
#include "audio/AudioTestSupport.h"
#include "audio/ModBass.h"
#include "controls/DesktopLyrics.h"
#include "controls/ModMenu.h"
#include "support/MenuEntry.h"
#include "windows/ProgramFolderTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

// A plain window that counts the presses it gets: what lies below the desktop lyrics.
class Below : public QWidget {
 public:
  int presses = 0;

 protected:
  void mousePressEvent(QMouseEvent*) override { ++presses; }
};

bool WaitUntil(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < ms) QTest::qWait(20);
  return done();
}

// The pointer as xdotool moves it: each step leaves the toolkit time for its events.
void Pointer(const QStringList& steps) {
  for (const QString& step : steps) {
    X11Session::Run("xdotool", step.split(' '));
    QTest::qWait(60);
  }
}

QString At(QPoint p) { return QStringLiteral("mousemove %1 %2").arg(p.x()).arg(p.y()); }

class DesktopLyricsX11 : public ProgramFolderTest {
 protected:
  void SetUp() override {
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
      GTEST_SKIP() << "no X session: " << qgetenv("SV_X11_WHY").constData();
    if (qEnvironmentVariableIsSet("SV_X11_NO_WM")) GTEST_SKIP() << "openbox is not installed";
    ProgramFolderTest::SetUp();
    song = dir.filePath("song.wav");
    ASSERT_TRUE(audiotest::WriteSine(song, 44100, 2, 440, 0.2, 3 * 44100));
    QFile lrc(dir.filePath("song.lrc"));
    ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
    lrc.write("[00:00.10]first line\n[00:01.50]second line\n[00:02.50]\n");
  }
  std::unique_ptr<frmMain> Open() {
    auto w = std::make_unique<frmMain>(settings);
    EXPECT_TRUE(w->ok());
    w->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    return w;
  }
  void PlayPaused(frmMain& w) {
    frmPlayList* page = w.PlayList()->GetOne(0);
    page->Core().AddFile(song);
    page->PlayRow(page->List().ListCount() - 1);
    ASSERT_NE(w.audio().CurrentStream, 0u);
    w.cmdPlay_Click(1);
    w.SeekTo(0.5);
  }
  static void Quit(std::unique_ptr<frmMain>& w) {
    w->audio().Hooks.loadLyrics = nullptr;
    w->ExitRequested = true;
    w->close();
    w.reset();
  }
  QString song;
};

}  // namespace

TEST_F(DesktopLyricsX11, DragResizeLockClickThroughUnlockAndReopen) {
  auto w = Open();
  PlayPaused(*w);
  w->ToggleDesktopLyrics();
  DesktopLyrics* d = w->DesktopLyricsWindow();
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  EXPECT_EQ(d->LineText(0), "first line");

  // Above the others and out of the task bar, as the window manager was asked.
  QString state;
  WaitUntil([&] {
    state = X11Session::Run("xprop", {"-id", QString::number(d->winId()), "_NET_WM_STATE"});
    return state.contains("_NET_WM_STATE_SKIP_TASKBAR");
  });
  EXPECT_TRUE(state.contains("_NET_WM_STATE_ABOVE")) << state.toStdString();
  EXPECT_TRUE(state.contains("_NET_WM_STATE_SKIP_TASKBAR")) << state.toStdString();

  // Dragged by its middle.
  const QRect placed = d->geometry();
  const QPoint grab = placed.center();
  Pointer({At(grab), "mousedown 1", At(grab + QPoint(20, -10)), At(grab + QPoint(-60, -40)), "mouseup 1"});
  ASSERT_TRUE(WaitUntil([&] { return d->pos() == placed.topLeft() + QPoint(-60, -40); }))
      << d->pos().x() << "," << d->pos().y();
  // Resized by its right edge.
  const QRect moved = d->geometry();
  const QPoint edge(moved.right() - 2, moved.center().y());
  Pointer({At(edge), "mousedown 1", At(edge + QPoint(40, 0)), At(edge + QPoint(80, 0)), "mouseup 1"});
  ASSERT_TRUE(WaitUntil([&] { return d->width() == moved.width() + 80; })) << d->width();
  EXPECT_EQ(d->pos(), moved.topLeft());

  // Locked, a click goes through it to the window below.
  Below below;
  below.setGeometry(d->geometry().adjusted(-20, -20, 20, 20));
  below.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&below));
  d->raise();
  w->SetDesktopLyricsLocked(true);
  ASSERT_TRUE(WaitUntil([&] { return d->isVisible() && d->windowHandle()->isExposed(); }));
  const QPoint middle = d->geometry().center();
  Pointer({At(middle), "click 1"});
  EXPECT_TRUE(WaitUntil([&] { return below.presses == 1; })) << below.presses;
  const QRect locked = d->geometry();
  Pointer({At(middle), "mousedown 1", At(middle + QPoint(50, 50)), "mouseup 1"});
  EXPECT_EQ(d->geometry(), locked);

  // Unlocked from the tray menu, it takes its clicks again.
  w->Menu().SetShowHook([](QMenu*) { return frmMain::kUnlockDesktopLyricsId; });
  w->ShowTrayMenu();
  EXPECT_FALSE(d->Locked());
  ASSERT_TRUE(WaitUntil([&] { return d->isVisible() && d->windowHandle()->isExposed(); }));
  const int before = below.presses;
  Pointer({At(middle), "click 1"});
  QTest::qWait(200);
  EXPECT_EQ(below.presses, before);

  // Locked again, the tray's entry under the pointer brings up the control that takes a click.
  w->SetDesktopLyricsLocked(true);
  ASSERT_TRUE(WaitUntil([&] { return d->isVisible() && d->windowHandle()->isExposed(); }));
  w->Menu().SetShowHook(HoverThenDismiss(frmMain::kDesktopLyricsId));
  w->ShowTrayMenu();
  QWidget* control = d->UnlockControl();
  ASSERT_NE(control, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return control->windowHandle()->isExposed(); }));
  const int throughBefore = below.presses;
  Pointer({At(control->geometry().center()), "click 1"});
  EXPECT_TRUE(WaitUntil([&] { return !d->Locked(); }));
  EXPECT_EQ(below.presses, throughBefore);
  ASSERT_TRUE(WaitUntil([&] { return d->isVisible() && d->windowHandle()->isExposed(); }));
  const QRect kept = d->geometry();
  Quit(w);

  // Started again: where it was left, as it was left.
  w = Open();
  d = w->DesktopLyricsWindow();
  ASSERT_NE(d, nullptr);
  PlayPaused(*w);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  EXPECT_TRUE(WaitUntil([&] { return d->geometry() == kept; }))
      << d->geometry().x() << "," << d->geometry().y() << " " << d->width() << "x" << d->height();
  EXPECT_FALSE(d->Locked());
  Quit(w);
}

// Two monitors on the one X screen; the second one goes while the lyrics stand on it.
TEST_F(DesktopLyricsX11, ASecondScreenRemovedTakesTheWindowOntoTheFirst) {
  X11Session::Run("xrandr", {"--setmonitor", "left", "640/170x1024/270+0+0", "none"});
  X11Session::Run("xrandr", {"--setmonitor", "right", "640/170x1024/270+640+0", "none"});
  const QString monitors = X11Session::Run("xrandr", {"--listmonitors"});
  if (!monitors.startsWith("Monitors: 2") ||
      !WaitUntil([] { return QGuiApplication::screens().size() == 2; }, 3000)) {
    X11Session::Run("xrandr", {"--delmonitor", "left"});
    X11Session::Run("xrandr", {"--delmonitor", "right"});
    GTEST_SKIP() << "this X server does not split its screen into monitors (xrandr --setmonitor); "
                    "the offscreen test ScreensComeAndGo covers the window's part";
  }
  auto w = Open();
  PlayPaused(*w);
  w->ToggleDesktopLyrics();
  DesktopLyrics* d = w->DesktopLyricsWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(d));
  d->setGeometry(QRect(700, 500, 400, 100));
  d->placeChanged();
  ASSERT_TRUE(WaitUntil([&] { return d->geometry().left() == 700; }));

  X11Session::Run("xrandr", {"--delmonitor", "right"});
  ASSERT_TRUE(WaitUntil([] { return QGuiApplication::screens().size() == 1; }));
  const QRect left = QGuiApplication::primaryScreen()->geometry();
  EXPECT_TRUE(WaitUntil([&] { return left.contains(d->geometry()); }))
      << d->geometry().x() << "," << d->geometry().y();
  X11Session::Run("xrandr", {"--setmonitor", "right", "640/170x1024/270+640+0", "none"});
  // The two-screen layout brings back its own place.
  EXPECT_TRUE(WaitUntil([&] { return d->geometry() == QRect(700, 500, 400, 100); }))
      << d->geometry().x() << "," << d->geometry().y();
  X11Session::Run("xrandr", {"--delmonitor", "left"});
  X11Session::Run("xrandr", {"--delmonitor", "right"});
  Quit(w);
}
