// The main window without a mouse: Tab and Shift+Tab go round every control, the focused
// control shows a mark in the theme's focus colour (the mouse never shows one), Enter and Space
// press the focused button, the arrows work the tabs and the bars, F2 renames a tab, F10 or Alt
// opens the main menu and Esc closes what is open.

#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include "SystemInput.h"
#include "audio/AudioLibrary.h"
#include "audio/AudioTestSupport.h"
#include "audio/ModBass.h"
#include "controls/ModMenu.h"
#include "controls/ModTheme.h"
#include "controls/clsListViewControl.h"
#include "controls/clsProgress.h"
#include "controls/clsTextEdit.h"
#include "windows/KeyboardPath.h"
#include "windows/ShownWindowTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

QRgb FocusColour() { return BgrColour(ModTheme::FocusMark).rgb() & 0xFFFFFF; }
QRgb At(PictureBox* box, int x, int y) { return box->Image().pixel(x, y) & 0xFFFFFF; }

class KeyboardPathTest : public ShownWindowTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open(3, 20));
  }
  QWidget* Focus() const { return QApplication::focusWidget(); }
  QWidget* List() const { return w->PlayList()->Active()->ListWindow(); }
  int Playing() const { return w->PlayList()->Active()->List().IndexOfPlaying(); }
  // The controls in the order Tab visits them, as they stand now.
  std::vector<QWidget*> Round(bool playing) const {
    std::vector<QWidget*> r = {w->Tabs(), List(), w->SearchBox()->Edit()};
    if (playing) r.push_back(w->SeekBar()->hWnd());  // the seek bar works only while a song plays
    r.push_back(w->VolumeBar()->hWnd());
    r.push_back(w->Button(playing ? 1 : 0));
    for (int i : {2, 3, 4, 5, 6, 7, 11, 8, 9, 10}) r.push_back(w->Button(i));
    return r;
  }
};

}  // namespace

TEST_F(KeyboardPathTest, TabAndShiftTabGoRoundEveryControl) {
  for (bool playing : {false, true}) {
    SCOPED_TRACE(playing ? "playing" : "idle");
    if (playing) page->PlayRow(0);
    const std::vector<QWidget*> round = Round(playing);
    w->Tabs()->setFocus(Qt::OtherFocusReason);
    for (size_t i = 1; i <= round.size(); ++i) {
      Key(Qt::Key_Tab);
      EXPECT_EQ(Focus(), round[i % round.size()]) << "Tab " << i;
    }
    for (size_t i = round.size(); i-- > 0;) {
      Key(Qt::Key_Backtab, Qt::ShiftModifier);
      EXPECT_EQ(Focus(), round[i]) << "Shift+Tab to " << i;
    }
  }
  // From a place that is no stop, the round starts at its beginning.
  w->PlayListArea()->setFocus();
  Key(Qt::Key_Tab);
  EXPECT_EQ(Focus(), w->Tabs());
}

// Each control the keyboard is on shows the focus colour; the same controls used with the mouse
// look as they always did.
TEST_F(KeyboardPathTest, TheFocusedControlIsMarkedOnlyForTheKeyboard) {
  page->PlayRow(0);
  PictureBox* next = w->Button(4);
  const QRgb plainButton = At(next, 20, 0);
  ASSERT_NE(plainButton, FocusColour());
  sysinput::Click(next);  // a click presses and leaves no mark
  EXPECT_NE(At(next, 20, 0), FocusColour());
  sysinput::Click(w->VolumeBar()->hWnd());
  EXPECT_FALSE(w->VolumeBar()->FocusShown());

  w->Tabs()->setFocus(Qt::OtherFocusReason);
  Key(Qt::Key_Right);  // a key on the strip: its active tab is marked
  EXPECT_TRUE(w->PlayList()->FocusShown());
  const int tabWidth = w->Tabs()->width() / w->PlayList()->Count();
  EXPECT_EQ(At(w->Tabs(), tabWidth / 2, 3), FocusColour());

  const QRect searchFrame = w->Areas().Shape1.toRect();
  auto searchFramePixel = [&] {
    return w->grab().toImage().pixel(searchFrame.center().x(), searchFrame.top()) & 0xFFFFFF;
  };
  const QRgb plainFrame = searchFramePixel();
  struct Stop {
    const char* what;
    std::function<bool()> marked;
  } stops[] = {
      {"list", [&] { return static_cast<clsListViewControl*>(List())->FocusShown(); }},
      {"search", [&] { return w->Keys()->SearchMarked() && searchFramePixel() == FocusColour(); }},
      {"seek bar", [&] { return w->SeekBar()->FocusShown(); }},
      {"volume bar", [&] { return w->VolumeBar()->FocusShown(); }},
      {"pause", [&] { return At(w->Button(1), 20, 0) == FocusColour(); }},
  };
  for (const Stop& s : stops) {
    SCOPED_TRACE(s.what);
    Key(Qt::Key_Tab);
    EXPECT_TRUE(s.marked());
  }
  EXPECT_FALSE(w->Keys()->SearchMarked());
  EXPECT_EQ(searchFramePixel(), plainFrame);
  Key(Qt::Key_F, Qt::ControlModifier);  // Ctrl+F comes from the keyboard too
  EXPECT_TRUE(w->Keys()->SearchMarked());
  sysinput::Click(w->SearchBox()->Edit());
  EXPECT_FALSE(w->Keys()->SearchMarked());
  EXPECT_EQ(searchFramePixel(), plainFrame);
  EXPECT_NE(At(w->Button(4), 20, 0), FocusColour());
}

TEST_F(KeyboardPathTest, EnterAndSpacePressTheFocusedButton) {
  struct Case {
    int button;
    Qt::Key key;
    std::function<bool()> done;
  } cases[] = {
      {0, Qt::Key_Return, [&] { return Playing() == 0 && !w->Button(0)->isVisible(); }},
      {4, Qt::Key_Space, [&] { return Playing() == 1; }},
      {3, Qt::Key_Enter, [&] { return Playing() == 0; }},
      {5, Qt::Key_Space, [&] { return settings.LoopIndex == 4; }},
      {2, Qt::Key_Return, [&] { return w->audio().CurrentStream == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    w->Button(c.button)->setFocus(Qt::TabFocusReason);
    Key(c.key);
    EXPECT_TRUE(c.done());
  }
  // Play and pause take each other's place, and the focus goes along.
  w->Button(0)->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Space);
  EXPECT_EQ(Focus(), w->Button(1));
  Key(Qt::Key_Space);
  EXPECT_TRUE(w->Paused());
  EXPECT_EQ(Focus(), w->Button(0));
  // A button with Space is pressed, not the window's play and pause.
  Key(Qt::Key_Space);
  EXPECT_EQ(w->audio().Library().ChannelIsActive(w->audio().CurrentStream), AudioLibrary::Playing);
  EXPECT_EQ(Focus(), w->Button(1));
}

TEST_F(KeyboardPathTest, ArrowsChooseTabsAndF2RenamesTheFocusedOne) {
  w->PlayList()->Create(-1);
  w->PlayList()->Create(-1);
  w->PlayList()->Activate(0);
  w->Tabs()->setFocus(Qt::TabFocusReason);
  struct Case {
    Qt::Key key;
    int active;
  } cases[] = {{Qt::Key_Right, 1}, {Qt::Key_Right, 2}, {Qt::Key_Right, 2}, {Qt::Key_Home, 0},
               {Qt::Key_Left, 0},  {Qt::Key_End, 2},   {Qt::Key_Left, 1}};
  for (const Case& c : cases) {
    Key(c.key);
    EXPECT_EQ(w->PlayList()->ActiveID(), c.active);
    EXPECT_EQ(Focus(), w->Tabs());
  }
  Key(Qt::Key_F2);
  ASSERT_EQ(w->RenameIndex(), 1);
  ASSERT_EQ(Focus(), w->RenameEdit()->Edit());
  Key(Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(w->RenameEdit()->Edit(), QStringLiteral("Jazz"));
  Key(Qt::Key_Return);
  EXPECT_EQ(w->PlayList()->Name(1), QStringLiteral("Jazz"));
  EXPECT_EQ(Focus(), w->Tabs()) << "the keyboard goes on from the strip";
  Key(Qt::Key_F2);
  QTest::keyClicks(w->RenameEdit()->Edit(), QStringLiteral("Blues"));
  Key(Qt::Key_Escape);  // Esc closes the box and keeps the name
  EXPECT_FALSE(w->RenameBox()->isVisible());
  EXPECT_EQ(w->PlayList()->Name(1), QStringLiteral("Jazz"));
  EXPECT_EQ(Focus(), w->Tabs());
}

TEST_F(KeyboardPathTest, TheBarsFollowTheArrows) {
  w->SetVolumeLevel(5000);
  w->VolumeBar()->hWnd()->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Left);
  EXPECT_EQ(w->audio().Library().StreamVolume(), 4800);
  Key(Qt::Key_PageUp);
  EXPECT_EQ(w->audio().Library().StreamVolume(), 5800);

  page->PlayRow(0);
  w->SeekBar()->hWnd()->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_PageUp);
  EXPECT_NEAR(w->TrackPosition(), 10, 0.5);
  Key(Qt::Key_Left);
  EXPECT_NEAR(w->TrackPosition(), 8, 0.5);
}

// F10, or Alt pressed and let go alone, opens the main menu at its button; Alt with another key,
// or in an edit box, does not. On the tab strip the Menu key opens the strip's menu.
TEST_F(KeyboardPathTest, F10OrAltAloneOpensTheMainMenu) {
  QStringList shown;
  w->Menu().SetShowHook([&](QMenu* m) {
    shown << (m->actions().isEmpty() ? QString() : m->actions().first()->text());
    return 0;
  });
  List()->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_F10);
  Key(Qt::Key_Alt);
  Key(Qt::Key_Alt, Qt::AltModifier);  // as some systems report the press
  QTest::keyPress(w->windowHandle(), Qt::Key_Alt);
  QTest::keyClick(w->windowHandle(), Qt::Key_X, Qt::AltModifier);
  QTest::keyRelease(w->windowHandle(), Qt::Key_Alt);
  EXPECT_EQ(shown, QStringList(3, QStringLiteral("加入檔案")));
  w->Tabs()->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Menu);
  EXPECT_EQ(shown.value(3), QStringLiteral("新增播放清單"));
  w->SearchBox()->SetFocus();
  Key(Qt::Key_Alt);
  Key(Qt::Key_F10);
  EXPECT_EQ(shown.size(), 4) << "an edit box keeps them";
}

// Esc closes a menu opened from the keyboard and a message box, and the focus comes back.
TEST_F(KeyboardPathTest, EscapeClosesMenusAndBoxes) {
  w->Button(7)->setFocus(Qt::TabFocusReason);
  bool menuOpen = false, boxOpen = false;
  QTimer::singleShot(100, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      menuOpen = true;
      QTest::keyClick(popup, Qt::Key_Escape);
    }
  });
  Key(Qt::Key_Return);
  EXPECT_TRUE(menuOpen);
  EXPECT_FALSE(QApplication::activePopupWidget());
  EXPECT_EQ(Focus(), w->Button(7));

  QTimer::singleShot(100, [&] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      boxOpen = true;
      QTest::keyClick(box, Qt::Key_Escape);
    }
  });
  w->PlayList()->ClickID = 0;
  w->Menu().SetShowHook([](QMenu*) { return 2; });  // 刪除播放清單, which asks first
  w->Tabs()->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Menu);
  EXPECT_TRUE(boxOpen);
  EXPECT_FALSE(QApplication::activeModalWidget());
  EXPECT_EQ(w->PlayList()->Count(), 1) << "Esc answers no";
}
