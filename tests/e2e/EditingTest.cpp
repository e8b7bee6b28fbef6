// The player end to end: rows dragged, moved and copied to another tab, deleted, a tab renamed
// and exported, the export read back by dropping it on a list.

#include "PlayerSupport.h"

using namespace e2e;

TEST_F(Player, RowsTabsRenameDeleteAndExport) {
  auto w = Start();
  const QString m = root + "/music/";
  DropFiles(Rows(*w), {m + "01 alpha.wav", m + "02 beta.wav", m + "03 gamma.wav"});
  ASSERT_EQ(Page(*w)->List().ListCount(), 3);
  QTest::qWait(30);
  PictureBox* header = Page(*w)->SortHeader();
  Click(header, QPoint(20, header->height() / 2));
  Click(header, QPoint(20, header->height() / 2));
  ASSERT_EQ(Files(Page(*w)), (QStringList{"01 alpha.wav", "02 beta.wav", "03 gamma.wav"}));

  // Dragging the first row onto the last puts it after that row.
  Click(Rows(*w), RowPoint(*w, 0));
  Drag(Rows(*w), RowPoint(*w, 0), RowPoint(*w, 2));
  EXPECT_EQ(Files(Page(*w)), (QStringList{"02 beta.wav", "03 gamma.wav", "01 alpha.wav"}));

  // A second tab from the strip's menu; the first stays the one shown after a click on it.
  AnswerMenus(*w, QStringLiteral("新增播放清單"));
  Click(w->Tabs(), TabPoint(*w, 0), Qt::RightButton);
  ASSERT_EQ(w->PlayList()->Count(), 2);
  Click(w->Tabs(), TabPoint(*w, 0));
  ASSERT_EQ(w->PlayList()->ActiveID(), 0);
  frmPlayList* first = w->PlayList()->GetOne(0);
  frmPlayList* second = w->PlayList()->GetOne(1);

  // A row dropped on the second tab moves there; with Ctrl held it is copied.
  auto onTab = [&](int tab) { return Rows(*w)->mapFromGlobal(w->Tabs()->mapToGlobal(TabPoint(*w, tab))); };
  Click(Rows(*w), RowPoint(*w, 0));
  Drag(Rows(*w), RowPoint(*w, 0), onTab(1));
  EXPECT_EQ(Files(first), (QStringList{"03 gamma.wav", "01 alpha.wav"}));
  EXPECT_EQ(Files(second), QStringList{"02 beta.wav"});
  Click(Rows(*w), RowPoint(*w, 0));
  Drag(Rows(*w), RowPoint(*w, 0), onTab(1), Qt::ControlModifier);
  EXPECT_EQ(Files(first), (QStringList{"03 gamma.wav", "01 alpha.wav"}));
  EXPECT_EQ(Files(second), (QStringList{"02 beta.wav", "03 gamma.wav"}));

  // Delete sends the row to the hidden page; Shift+Delete drops it for good.
  frmPlayList* bin = w->PlayList()->GetOne(-1);
  ASSERT_NE(bin, nullptr);
  const int binBefore = bin->List().ListCount();
  Click(Rows(*w), RowPoint(*w, 0));
  QTest::keyClick(List(*w), Qt::Key_Delete);
  EXPECT_EQ(Files(first), QStringList{"01 alpha.wav"});
  EXPECT_EQ(bin->List().ListCount(), binBefore + 1);
  Click(Rows(*w), RowPoint(*w, 0));
  QTest::keyClick(List(*w), Qt::Key_Delete, Qt::ShiftModifier);
  EXPECT_EQ(Page(*w)->List().ListCount(), 0);
  EXPECT_EQ(bin->List().ListCount(), binBefore + 1);

  // Rename the second tab: a double click opens the box over it, Enter applies.
  DoubleClick(w->Tabs(), TabPoint(*w, 1));
  ASSERT_EQ(w->RenameIndex(), 1);
  ASSERT_TRUE(w->RenameBox()->isVisible());
  EXPECT_GE(w->RenameBox()->x(), w->Tabs()->x() + w->Tabs()->width() / 2);
  QLineEdit* edit = w->RenameEdit()->Edit();
  EXPECT_EQ(edit->text(), w->PlayList()->Name(1));
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(edit, "Mixed");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(w->PlayList()->Name(1), "Mixed");
  EXPECT_FALSE(w->RenameBox()->isVisible());
  // Leaving the box cancels: the name stays.
  const QString firstName = w->PlayList()->Name(0);
  DoubleClick(w->Tabs(), TabPoint(*w, 0));
  ASSERT_TRUE(w->RenameBox()->isVisible());
  edit->setFocus();
  QTest::keyClicks(edit, "zzz");
  w->SearchBox()->Edit()->setFocus();
  QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(edit, &out);
  EXPECT_EQ(w->PlayList()->Name(0), firstName);
  EXPECT_EQ(w->RenameIndex(), -2);
  EXPECT_FALSE(w->RenameBox()->isVisible());

  // Export the second tab; a name without the extension gets it.
  w->dialogs().SaveHook = [&](const QString&, const QString& title, const QString& name) {
    EXPECT_EQ(title, QStringLiteral("儲存 ( Mixed )"));
    EXPECT_EQ(name, "Mixed");
    return root + "/out/mixed";
  };
  QDir().mkpath(root + "/out");
  AnswerMenus(*w, QStringLiteral("儲存播放清單"));
  Click(w->Tabs(), TabPoint(*w, 1), Qt::RightButton);
  const QString exported = root + "/out/mixed.m3u8";
  ASSERT_TRUE(QFile::exists(exported));
  QFile f(exported);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(text.contains("02 beta.wav"));
  EXPECT_TRUE(text.contains("03 gamma.wav"));
  // Read back: the file dropped on the emptied first tab gives the same songs.
  ASSERT_EQ(w->PlayList()->ActiveID(), 0);
  DropFiles(Rows(*w), {exported});
  EXPECT_EQ(Files(first), Files(second));
  Exit(w);
}
