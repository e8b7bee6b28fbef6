// Ctrl+Z on a playlist page: the songs of the last removal come back to their places.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "FakeMainWindow.h"
#include "app/Settings.h"
#include "controls/PictureBox.h"
#include "controls/clsListViewControl.h"
#include "windows/IMainWindow.h"
#include "windows/clsPlayList.h"
#include "windows/frmPlayList.h"

namespace {

ItemPtr Song(const QString& title) {
  auto e = std::make_shared<clsItem>();
  e->Title = title;
  e->FullTitle = title;
  e->File = "/nonexistent/" + title + ".mp3";
  e->Tag = true;
  return e;
}

QStringList Titles(frmPlayList& page) {
  QStringList out;
  for (int i = 0; i < page.List().ListCount(); ++i) out << page.List().ArrItem(i)->Title;
  return out;
}

class Undo : public ::testing::Test {
 protected:
  void SetUp() override {
    strip.SetMainWindow(&main);
    main.settings().LoopIndex = 3;
    area.resize(500, 400);
    tabs.setParent(&area);
    tabs.setGeometry(0, 0, 500, 24);
    pageArea.setParent(&area);
    pageArea.setGeometry(0, 30, 500, 370);
    strip.Init(&pageArea, &tabs);
    strip.Add();
    strip.Activate(0);
    area.show();
    page = strip.GetOne(0);
    list = page->ListWindow();
  }
  void Fill(const QStringList& titles) {
    for (const QString& t : titles) page->List().ArrAdd(Song(t));
  }
  void Select(std::initializer_list<int> rows) {
    list->SetRowSelection(-1);
    for (int r : rows) list->SetRowSelection(r);
  }
  void Key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(list, k, m); }
  QStringList Hidden() { return Titles(*strip.GetOne(-1)); }

  FakeMainWindow main;
  QWidget area;
  PictureBox tabs;
  QWidget pageArea;
  clsPlayList strip;
  frmPlayList* page = nullptr;
  clsListViewControl* list = nullptr;
};

}  // namespace

TEST_F(Undo, DeleteComesBackInPlaceAndSelected) {
  Fill({"A", "B", "C", "D", "E", "F"});
  page->List().PlayingByIndex(3);
  Select({1, 3, 4});
  Key(Qt::Key_Delete);
  ASSERT_EQ(Titles(*page), (QStringList{"A", "C", "F"}));
  ASSERT_EQ(Hidden(), (QStringList{"B", "D", "E"}));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Titles(*page), (QStringList{"A", "B", "C", "D", "E", "F"}));
  EXPECT_TRUE(Hidden().isEmpty());  // the hidden page gives them up
  EXPECT_EQ(list->GetSelectedItems(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(page->List().IndexOfPlaying(), 3);  // the playing mark comes back with its song
  Key(Qt::Key_Z, Qt::ControlModifier);          // nothing more to take back
  EXPECT_EQ(Titles(*page), (QStringList{"A", "B", "C", "D", "E", "F"}));
}

TEST_F(Undo, ClearAllComesBackWhole) {
  Fill({"A", "B", "C"});
  page->Core().ClearFile(&strip.GetOne(-1)->Core());
  ASSERT_EQ(page->List().ListCount(), 0);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Titles(*page), (QStringList{"A", "B", "C"}));
  EXPECT_TRUE(Hidden().isEmpty());
}

// Repeated Ctrl+Z goes back one removal at a time, further than ten; Shift+Delete stays final.
TEST_F(Undo, RepeatedUndoGoesBackEachRemovalAndShiftDeleteIsFinal) {
  const QStringList all = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M"};
  Fill(all);
  Select({0});
  Key(Qt::Key_Delete, Qt::ShiftModifier);
  const QStringList afterFinal = all.mid(1);
  for (int i = 0; i < 12; ++i) {
    Select({i % 2 ? 0 : page->List().ListCount() - 1});
    Key(Qt::Key_Delete);
  }
  ASSERT_EQ(page->List().ListCount(), 0);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(page->List().ListCount(), 1);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(page->List().ListCount(), 2);
  for (int i = 2; i < 12; ++i) Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Titles(*page), afterFinal);
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Titles(*page), afterFinal);  // "A" went for good
}

TEST_F(Undo, AfterASortTheSongsTakeTheirFormerRows) {
  Fill({"A", "B", "C", "D"});
  Select({1});
  Key(Qt::Key_Delete);
  page->SortByColumn(0);  // the first click sorts by title, descending
  ASSERT_EQ(Titles(*page), (QStringList{"D", "C", "A"}));
  Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Titles(*page), (QStringList{"D", "B", "C", "A"}));
}
