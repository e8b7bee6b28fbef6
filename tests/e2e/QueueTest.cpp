// The play-next queue through the window: rows queued with Ctrl+Q, the row menu and a drag onto
// the queue mark play before the play mode goes on, in their order, after a restart too.

#include "PlayerSupport.h"

using namespace e2e;

namespace {

std::vector<int> Places(frmPlayList* page) {
  std::vector<int> out;
  for (int r = 0; r < page->List().ListCount(); ++r) out.push_back(page->List().QueuePlace(r));
  return out;
}

}  // namespace

TEST_F(Player, QueuePlaysFirstInItsOrderAndOutlivesARestart) {
  const QString m = root + "/music/";
  {
    auto w = Start();
    DropFiles(Rows(*w),
              {m + "01 alpha.wav", m + "02 beta.wav", m + "03 gamma.wav", root + "/lyrics/sung.wav"});
    ASSERT_EQ(Page(*w)->List().ListCount(), 4);
    for (int i = 0; i < 5 && settings.LoopIndex != 3; ++i) Click(w->Button(5));
    ASSERT_EQ(settings.LoopIndex, 3);
    EXPECT_FALSE(Page(*w)->QueueMark()->isVisible()) << "no mark while nothing is queued";

    // Ctrl+Q on row 3, then the row menu's 加入佇列 on row 1.
    Click(Rows(*w), RowPoint(*w, 3));
    QTest::keyClick(List(*w), Qt::Key_Q, Qt::ControlModifier);
    Click(Rows(*w), RowPoint(*w, 1));
    AnswerMenus(*w, QStringLiteral("加入佇列"));
    Click(Rows(*w), RowPoint(*w, 1), Qt::RightButton);
    w->Menu().SetShowHook({});
    EXPECT_EQ(Places(Page(*w)), (std::vector<int>{0, 2, 0, 1}));
    PictureBox* mark = Page(*w)->QueueMark();
    ASSERT_TRUE(mark->isVisible());

    // Row 0 dragged onto the queue mark joins at the end.
    Click(Rows(*w), RowPoint(*w, 0));
    const QPoint from = RowPoint(*w, 0);
    Send(Rows(*w), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    Send(Rows(*w), QEvent::MouseMove, from + QPoint(0, 20), Qt::NoButton, Qt::LeftButton);
    ASSERT_TRUE(Page(*w)->Dragging());
    const QPoint onMark = Rows(*w)->mapFromGlobal(mark->mapToGlobal(mark->rect().center()));
    Send(Rows(*w), QEvent::MouseMove, onMark, Qt::NoButton, Qt::LeftButton);
    Send(Rows(*w), QEvent::MouseButtonRelease, onMark, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(Files(Page(*w)), (QStringList{"01 alpha.wav", "02 beta.wav", "03 gamma.wav", "sung.wav"}))
        << "a drop on the mark moves no row";
    EXPECT_EQ(Places(Page(*w)), (std::vector<int>{3, 2, 0, 1}));
    Exit(w);
  }
  ASSERT_TRUE(QFile::exists(root + "/Queue.json"));

  settings.Load(root + "/Setting.ini");
  auto w = Start();
  EXPECT_EQ(Places(Page(*w)), (std::vector<int>{3, 2, 0, 1}));
  EXPECT_TRUE(Page(*w)->QueueMark()->isVisible());
  // The queue first, each song leaving it as it starts; then loop-all goes on from the last.
  std::vector<int> played;
  for (int i = 0; i < 4; ++i) {
    Click(w->Button(4));
    played.push_back(Playing(*w));
  }
  EXPECT_EQ(played, (std::vector<int>{3, 1, 0, 1}));
  EXPECT_EQ(Places(Page(*w)), (std::vector<int>{0, 0, 0, 0}));

  // The row tool's Next puts its song at the head; 清除佇列 empties the queue.
  Click(Rows(*w), RowPoint(*w, 3));
  QTest::keyClick(List(*w), Qt::Key_Q, Qt::ControlModifier);
  Send(Rows(*w), QEvent::MouseMove, RowPoint(*w, 2), Qt::NoButton, Qt::NoButton);
  PictureBox* next = Page(*w)->Tool(0);
  ASSERT_TRUE(next->isVisible());
  Click(next, QPoint(next->width() / 2, 8));
  EXPECT_EQ(Places(Page(*w)), (std::vector<int>{0, 0, 1, 2}));
  AnswerMenus(*w, QStringLiteral("清除佇列"));
  Click(Rows(*w), RowPoint(*w, 0), Qt::RightButton);
  w->Menu().SetShowHook({});
  EXPECT_EQ(Places(Page(*w)), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_FALSE(Page(*w)->QueueMark()->isVisible());
  Click(w->Button(4));
  EXPECT_EQ(Playing(*w), 2) << "the play mode's next song";

  // A queued row shows its place: the same row in the same colour as the plain next song, but
  // drawn otherwise.
  Click(Rows(*w), RowPoint(*w, 0));
  ASSERT_EQ(Page(*w)->List().indexOfFollowing(), 3);
  const QRect row3 = List(*w)->GetItemRect(3);
  const QImage plain = Rows(*w)->grab(row3).toImage();
  Page(*w)->List().QueueAdd(Page(*w)->List().keyByIndex(3));
  EXPECT_NE(Rows(*w)->grab(row3).toImage(), plain);
  Page(*w)->ClearQueue();
  Exit(w);
  EXPECT_FALSE(QFile::exists(root + "/Queue.json")) << "an empty queue leaves no file";
}
