// The keyboard in the main window as a user meets it: keys reach the songs wherever the focus is,
// the row menu opens from the keyboard, a removal can be taken back at once, and a search shows
// its results from the first.

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <functional>

#include "SystemInput.h"
#include "audio/AudioTestSupport.h"
#include "audio/ModBass.h"
#include "controls/ModMenu.h"
#include "controls/clsListViewControl.h"
#include "controls/clsTextEdit.h"
#include "model/clsItem.h"
#include "support/MenuEntry.h"
#include "windows/ShownWindowTest.h"
#include "windows/clsPlayList.h"
#include "windows/frmMain.h"
#include "windows/frmPlayList.h"

namespace {

// What a menu held when it was shown: the texts of its entries.
QStringList Texts(QMenu* m) {
  QStringList out;
  for (QAction* a : m->actions())
    if (!a->isSeparator()) out << a->text();
  return out;
}

class Keys : public ShownWindowTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(Open(4, 3));
    list = page->ListWindow();
  }
  QLineEdit* Search() const { return w->SearchBox()->Edit(); }
  int Playing() const { return page->List().IndexOfPlaying(); }
  void ClickRow(int row) { sysinput::Click(list->viewport(), list->GetItemRect(row).center()); }

  clsListViewControl* list = nullptr;
};

ItemPtr Row(const QString& title) {
  auto e = std::make_shared<clsItem>();
  e->Title = e->FullTitle = title;
  e->File = QStringLiteral("/nonexistent/") + title + QStringLiteral(".mp3");
  e->Tag = true;
  return e;
}

}  // namespace

TEST_F(Keys, EnterPlaysTheSelectedRow) {
  for (auto [row, key] : {std::pair{2, Qt::Key_Return}, std::pair{1, Qt::Key_Enter}}) {
    ClickRow(row);
    ASSERT_EQ(QApplication::focusWidget(), list);
    Key(key);
    EXPECT_EQ(Playing(), row);
  }
  Key(Qt::Key_Down);  // the keys move the selection, Enter plays where it is now
  Key(Qt::Key_Return);
  EXPECT_EQ(Playing(), 2);
}

// Ctrl+Left/Right and the media keys step through the songs also from the search box, where a
// plain Left/Right still moves the text cursor and Space types.
TEST_F(Keys, SongKeysWorkWhereverTheFocusIs) {
  page->PlayRow(0);
  sysinput::Click(Search());
  ASSERT_EQ(QApplication::focusWidget(), Search());
  for (char c : std::string("song")) QTest::keyClick(w->windowHandle(), c);
  ASSERT_EQ(page->List().ListCount(), 4);  // every song matches
  Key(Qt::Key_Home);
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    int playing, cursor;
  } cases[] = {
      {Qt::Key_Right, Qt::NoModifier, 0, 1},      {Qt::Key_Right, Qt::ControlModifier, 1, 1},
      {Qt::Key_Right, Qt::ControlModifier, 2, 1}, {Qt::Key_Left, Qt::ControlModifier, 1, 1},
      {Qt::Key_MediaNext, Qt::NoModifier, 2, 1},  {Qt::Key_MediaPrevious, Qt::NoModifier, 1, 1},
      {Qt::Key_Left, Qt::NoModifier, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QKeySequence(c.key | c.mods).toString().toStdString());
    Key(c.key, c.mods);
    EXPECT_EQ(Playing(), c.playing);
    EXPECT_EQ(Search()->cursorPosition(), c.cursor);
    EXPECT_EQ(QApplication::focusWidget(), Search());
  }
  Key(Qt::Key_Space);
  EXPECT_EQ(Search()->text(), QStringLiteral(" song"));
  EXPECT_FALSE(w->Paused());
}

// The Menu key and Shift+F10 open the rows' menu, from the list and from the search box, never
// the edit box's own menu.
TEST_F(Keys, TheMenuKeyOpensTheRowMenuWhereverTheFocusIs) {
  QStringList shown;
  int menus = 0;
  w->Menu().SetShowHook([&](QMenu* m) {
    ++menus;
    shown = Texts(m);
    return 0;
  });
  const QStringList rowMenu = {QStringLiteral("移動至播放"),        QStringLiteral("移動至預約"),
                               QStringLiteral("加入佇列"),          QStringLiteral("清除佇列"),
                               QStringLiteral("測量音量"),          QStringLiteral("編輯標籤"),
                               QStringLiteral("以其他編碼重新讀取")};
  struct Case {
    const char* where;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
  } cases[] = {{"list", Qt::Key_Menu, Qt::NoModifier},
               {"list", Qt::Key_F10, Qt::ShiftModifier},
               {"search", Qt::Key_Menu, Qt::NoModifier},
               {"search", Qt::Key_F10, Qt::ShiftModifier}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.where) + " " + QKeySequence(c.key | c.mods).toString().toStdString());
    if (std::string(c.where) == "list")
      ClickRow(1);
    else
      sysinput::Click(Search());
    const int before = menus;
    shown.clear();
    Key(c.key, c.mods);
    EXPECT_EQ(menus, before + 1);
    EXPECT_EQ(shown, rowMenu);
  }
  Key(Qt::Key_F10);  // F10 alone is no menu key
  EXPECT_EQ(menus, 4);

  // A window system follows the Menu key with a keyboard context-menu request for the focus; the
  // search box must not open its own menu after the row menu.
  sysinput::Click(Search());
  bool editMenu = false;
  QTimer::singleShot(200, [&] {
    if (QWidget* popup = QApplication::activePopupWidget()) {
      editMenu = true;
      popup->close();
    }
  });
  Key(Qt::Key_Menu);
  const QPoint at = Search()->rect().center();
  QContextMenuEvent request(QContextMenuEvent::Keyboard, at, Search()->mapToGlobal(at));
  QApplication::sendEvent(Search(), &request);
  QTest::qWait(300);
  EXPECT_FALSE(editMenu);
  EXPECT_EQ(menus, 5);
}

// After 全部清除 (chosen with the focus in the search box) or a Delete, Ctrl+Z takes the removal
// back at once, and the menu's 復原 does the same; it is greyed with nothing to take back.
TEST_F(Keys, ARemovalCanBeTakenBackAtOnceByKeyOrMenu) {
  struct Seen {
    bool found = false, enabled = false;
    QKeySequence shortcut;
  } undo;
  QString answer;
  w->Menu().SetShowHook([&](QMenu* m) {
    undo = {};
    for (QAction* a : m->actions())
      if (a->text() == QStringLiteral("復原")) undo = {true, a->isEnabled(), a->shortcut()};
    return IdOf(m, answer);
  });
  sysinput::Click(Search());
  answer = QStringLiteral("全部清除");
  sysinput::Click(w->Button(7));
  ASSERT_EQ(page->List().ListCount(), 0);
  ASSERT_TRUE(undo.found);
  EXPECT_FALSE(undo.enabled);  // before the clear there was nothing to take back
  EXPECT_EQ(undo.shortcut, QKeySequence(Qt::CTRL | Qt::Key_Z));
  EXPECT_EQ(QApplication::focusWidget(), list);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(page->List().ListCount(), 4);

  ClickRow(1);
  Key(Qt::Key_Delete);
  ASSERT_EQ(page->List().ListCount(), 3);
  sysinput::Click(Search());
  answer = QStringLiteral("復原");
  sysinput::Click(w->Button(7));
  EXPECT_TRUE(undo.enabled);
  EXPECT_EQ(page->List().ListCount(), 4);
  EXPECT_EQ(QApplication::focusWidget(), list);
  answer.clear();
  sysinput::Click(w->Button(7));
  EXPECT_FALSE(undo.enabled);  // everything taken back
}

// With the list scrolled to its end, a search shows its results from the first, and a double
// click on the top row plays the first result; the row chosen before stays chosen.
TEST_F(Keys, ANewSearchStartsAtTheTopOfItsResults) {
  page->PopuLationStart();
  for (int i = 0; i < 60; ++i)
    page->List().ArrAdd(Row(QStringLiteral("other %1").arg(i, 2, 10, QLatin1Char('0'))));
  for (int i = 0; i < 30; ++i)
    page->List().ArrAdd(Row(QStringLiteral("sweep %1").arg(i, 2, 10, QLatin1Char('0'))));
  page->PopuLationFinish();
  for (const char* search : {"sweep", "sweep 2"}) {
    SCOPED_TRACE(search);
    ClickRow(0);
    Key(Qt::Key_End);  // the last row, "sweep 29", which both searches keep
    ASSERT_GT(list->TopItem(), 0);
    sysinput::Click(Search());
    Key(Qt::Key_Backspace);
    for (char c : std::string(search)) QTest::keyClick(w->windowHandle(), c);
    ASSERT_EQ(page->List().ListCount(), std::string(search) == "sweep" ? 30 : 10);
    EXPECT_EQ(list->TopItem(), 0);
    EXPECT_EQ(page->List().ArrItem(list->GetFocusedItem())->Title, QStringLiteral("sweep 29"));
    EXPECT_TRUE(list->Selected(list->GetFocusedItem()));
    sysinput::DoubleClick(list->viewport(), list->GetItemRect(0).center());
    ASSERT_TRUE(page->List().PlayingItem());
    EXPECT_EQ(page->List().PlayingItem()->Title, std::string(search) == "sweep" ? "sweep 00" : "sweep 20");
  }
}
