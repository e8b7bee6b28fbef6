// Screens other than the test platform's own: each case runs this test program again with an
// offscreen screen of the case's size and resolution, since a screen is fixed for a process.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryFile>
#include <QTest>

#include "FakeMainWindow.h"
#include "app/Settings.h"
#include "controls/PictureBox.h"
#include "controls/clsListViewControl.h"
#include "windows/ProgramFolderTest.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

constexpr const char* kCaseVariable = "SV_SCREEN_CASE";

struct Screen {
  int width, height, dpi;
  bool scaled;  // the toolkit's own scaling on: `dpi` above 96 becomes a device pixel ratio
};

// -1 in the parent; the case number in a child.
int ChildCase() {
  return qEnvironmentVariableIsSet(kCaseVariable) ? qEnvironmentVariableIntValue(kCaseVariable) : -1;
}

// Runs the current test once per screen, in a child process; each child's failures fail it.
void RunOnScreens(const std::vector<Screen>& screens) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
  for (size_t i = 0; i < screens.size(); ++i) {
    const Screen& s = screens[i];
    QTemporaryFile config(QDir::tempPath() + "/screen-XXXXXX.json");
    ASSERT_TRUE(config.open());
    config.write(QStringLiteral(R"({"screens":[{"name":"s","x":0,"y":0,"width":%1,"height":%2,)"
                                R"("logicalDpi":%3,"logicalBaseDpi":96,"dpr":1}]})")
                     .arg(s.width)
                     .arg(s.height)
                     .arg(s.dpi)
                     .toUtf8());
    config.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + config.fileName());
    env.insert("QT_ENABLE_HIGHDPI_SCALING", s.scaled ? "1" : "0");
    env.insert(kCaseVariable, QString::number(i));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {filter});
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitCode(), 0) << "screen " << s.width << "x" << s.height << " at " << s.dpi << " dpi:\n"
                                   << child.readAll().toStdString();
  }
}

ItemPtr Row() {
  auto e = std::make_shared<clsItem>();
  e->Title = e->FullTitle = "x";
  e->File = "/nonexistent/x.mp3";
  e->Tag = true;
  return e;
}

class Screens : public ProgramFolderTest {};

}  // namespace

// 255 twips at every resolution: 17 pixels at 96 dpi, 21 at 120, and the columns leave the
// scroll bar exactly its own width.
TEST_F(Screens, SortHeaderAndScrollBarsAre255Twips) {
  struct Case {
    int dpi, px;
  } cases[] = {{96, 17}, {120, 21}, {144, 26}, {192, 34}};
  if (ChildCase() < 0) {
    std::vector<Screen> screens;
    for (const Case& c : cases) screens.push_back({1600, 1200, c.dpi, false});
    return RunOnScreens(screens);
  }
  const Case& c = cases[ChildCase()];
  ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchY(), c.dpi);
  FakeMainWindow main;
  {
    frmPlayList page(nullptr);
    page.SetMainWindow(&main);
    page.resize(500, 400);
    page.show();
    for (int i = 0; i < 100; ++i) page.List().ArrAdd(Row());
    QApplication::processEvents();
    clsListViewControl* l = page.ListWindow();
    EXPECT_EQ(page.SortHeader()->height(), c.px);
    EXPECT_EQ(l->y(), c.px);
    ASSERT_TRUE(l->verticalScrollBar()->isVisible());
    EXPECT_EQ(l->verticalScrollBar()->width(), c.px);
    EXPECT_NEAR(l->ColumnsWidth(), 500 + 3 - c.px, 1);
    l->SetColumnWidth(0, 1000);
    QApplication::processEvents();
    ASSERT_TRUE(l->horizontalScrollBar()->isVisible());
    EXPECT_EQ(l->horizontalScrollBar()->height(), c.px);
  }
}

// A window saved on a larger screen, or at scale 1 and opened at scale 2, fits the screen; on a
// screen smaller than the minimum size it fills the screen.
TEST_F(Screens, RestoredWindowFitsScreensSmallerThanItOrThanTheMinimum) {
  struct Case {
    Screen screen;
    QRect want;
  } cases[] = {
      {{1600, 1200, 192, true}, {0, 0, 800, 600}},  // scale 2: 800 × 600 of the window's pixels
      {{500, 400, 96, false}, {0, 0, 500, 400}},
  };
  if (ChildCase() < 0) {
    std::vector<Screen> screens;
    for (const Case& c : cases) screens.push_back(c.screen);
    return RunOnScreens(screens);
  }
  const Case& c = cases[ChildCase()];
  // 1200 × 900 pixels at (100, 80) of a 96-dpi screen.
  settings.Set(&Settings::Width, 18000);
  settings.Set(&Settings::Height, 13500);
  settings.Set(&Settings::Top, double(1200));
  settings.Set(&Settings::Left, double(1500));
  auto w = std::make_unique<frmMain>(settings);
  ASSERT_TRUE(w->ok());
  EXPECT_EQ(w->geometry(), c.want);
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  EXPECT_EQ(w->geometry(), c.want);
  // Its window buttons are on the screen.
  EXPECT_TRUE(w->screen()->availableGeometry().contains(w->Button(10)->mapToGlobal(QPoint(0, 0))));
  w->ExitRequested = true;
  w->close();
}
