// The player end to end: a first start, a folder added, songs played and stepped through in every
// mode, queued, rated, searched and sorted, all through the window's own widgets.

#include "PlayerSupport.h"
#include "playback/PlayMode.h"

using namespace e2e;

namespace {

// The play-mode button carries text when some pixel inside its frame is not background.
bool HasCaption(PictureBox* b) {
  const QImage img = b->Image();
  for (int x = 2; x < img.width() - 2; ++x)
    for (int y = 2; y < img.height() - 2; ++y)
      if ((img.pixel(x, y) & 0xFFFFFF) != 0x222222) return true;
  return false;
}

const QStringList kSorted = {"01 alpha.wav", "02 beta.wav", "03 gamma.wav"};

}  // namespace

TEST_F(Player, FirstStartAddFolderPlayStepQueueRateSearchSort) {
  auto w = Start();
  // No Setting.ini: what a first start begins with (full volume, the list playing on), the
  // window grown to its minimum.
  EXPECT_EQ(settings.SavedVolume, 10000);
  EXPECT_EQ(w->VolumeBar()->Value(), 10000);
  EXPECT_TRUE(HasCaption(w->Button(5)));
  const double tpp = w->TwipsPerPixel();
  EXPECT_NEAR(w->width() * tpp, 8500, tpp);
  EXPECT_NEAR(w->height() * tpp, 7000, tpp);
  EXPECT_FALSE(w->SeekBar()->Enabled());

  AddFolder(*w, root + "/music");
  ASSERT_EQ(Page(*w)->List().ListCount(), 3);
  EXPECT_TRUE(settings.FolderPath.startsWith(root + "/music"));
  // The rows are drawn (and their details read) before the user acts on them.
  QTest::qWait(50);

  // The title header: first click descending, the second ascending.
  PictureBox* header = Page(*w)->SortHeader();
  Click(header, QPoint(20, header->height() / 2));
  EXPECT_EQ(Files(Page(*w)), (QStringList{"03 gamma.wav", "02 beta.wav", "01 alpha.wav"}));
  Click(header, QPoint(20, header->height() / 2));
  ASSERT_EQ(Files(Page(*w)), kSorted);

  DoubleClick(Rows(*w), RowPoint(*w, 0));
  ASSERT_TRUE(StreamActive(*w));
  EXPECT_EQ(Playing(*w), 0);
  EXPECT_TRUE(w->SongTimer().isActive());
  EXPECT_TRUE(w->SeekBar()->Enabled());
  EXPECT_TRUE(w->Button(0)->isHidden());
  EXPECT_NE(w->windowTitle(), "Sonvale");

  // Modes 1 to 3 step forward and back with wrap-around; the mode button cycles from loop-all
  // through shuffle back to 1.
  Click(w->Button(5));
  ASSERT_EQ(settings.LoopIndex, PlayMode::Shuffle);
  for (int mode = 1; mode <= 3; ++mode) {
    SCOPED_TRACE(mode);
    Click(w->Button(5));
    ASSERT_EQ(settings.LoopIndex, mode);
    // The new caption shows once the pointer moves over the button.
    Send(w->Button(5), QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    EXPECT_TRUE(HasCaption(w->Button(5)));
    Send(w->Button(5), QEvent::MouseMove, QPoint(-5, 5), Qt::NoButton, Qt::NoButton);
    const int from = Playing(*w);
    Click(w->Button(4));
    EXPECT_EQ(Playing(*w), (from + 1) % 3);
    Click(w->Button(4));
    EXPECT_EQ(Playing(*w), (from + 2) % 3);
    Click(w->Button(3));
    EXPECT_EQ(Playing(*w), (from + 1) % 3);
    EXPECT_TRUE(StreamActive(*w));
  }
  EXPECT_EQ(settings.IniRead("Setting", "LoopIndex", ""), "3");

  // Shuffle: three presses of next visit every song once; previous goes on in the order too.
  Click(w->Button(5));
  ASSERT_EQ(settings.LoopIndex, 4);
  QSet<int> seen;
  for (int i = 0; i < 3; ++i) {
    Click(w->Button(4));
    seen.insert(Playing(*w));
  }
  EXPECT_EQ(seen.size(), 3);
  const int expectedAfterBack = Page(*w)->List().indexOfFollowing();
  Click(w->Button(3));
  EXPECT_EQ(Playing(*w), expectedAfterBack);

  // Back to loop all; queue row 2 with the row's Next tool, shown by hovering the row.
  Click(w->Button(5));
  Click(w->Button(5));
  Click(w->Button(5));
  ASSERT_EQ(settings.LoopIndex, 3);
  DoubleClick(Rows(*w), RowPoint(*w, 0));
  ASSERT_EQ(Playing(*w), 0);
  ASSERT_EQ(Page(*w)->List().indexOfFollowing(), 1);
  Send(Rows(*w), QEvent::MouseMove, RowPoint(*w, 2), Qt::NoButton, Qt::NoButton);
  PictureBox* next = Page(*w)->Tool(0);
  ASSERT_TRUE(next->isVisible());
  Click(next, QPoint(next->width() / 2, 8));
  EXPECT_EQ(Page(*w)->List().indexOfFollowing(), 2);
  Click(w->Button(4));
  EXPECT_EQ(Playing(*w), 2);

  // Three stars on row 1 through its rating tool.
  Send(Rows(*w), QEvent::MouseMove, RowPoint(*w, 1), Qt::NoButton, Qt::NoButton);
  PictureBox* rating = Page(*w)->Tool(3);
  ASSERT_TRUE(rating->isVisible());
  Click(rating, QPoint(30, 8));
  EXPECT_EQ(Page(*w)->List().ArrItem(1)->Rating, 3);

  // The song ends on its own and loop-all starts the next one (1 s fixture, real ticks).
  const int before = Playing(*w);
  EXPECT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == (before + 1) % 3; }, 4000));
  EXPECT_TRUE(StreamActive(*w));

  // Search: typed into the box, the page shows only what matches; emptied, all of it again.
  QLineEdit* search = w->SearchBox()->Edit();
  Click(search);
  search->setFocus();
  QTest::keyClicks(search, "gam");
  EXPECT_EQ(Files(Page(*w)), QStringList{"03 gamma.wav"});
  QTest::keyClick(search, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(search, Qt::Key_Backspace);
  EXPECT_EQ(Files(Page(*w)), kSorted);

  // Pause keeps the place; play resumes the same stream; stop shows the idle display.
  const auto stream = w->audio().CurrentStream;
  Click(w->Button(1));
  EXPECT_TRUE(w->Paused());
  EXPECT_FALSE(w->SongTimer().isActive());
  Click(w->Button(0));
  EXPECT_EQ(w->audio().CurrentStream, stream);
  EXPECT_EQ(w->audio().Library().ChannelIsActive(stream), AudioLibrary::Playing);
  // Paused stays set until Stop: the tray's play, while playing, resumes again, no new song.
  ASSERT_TRUE(w->Paused());
  AnswerMenus(*w, QStringLiteral("播放"));
  emit w->TrayIcon()->RButtonDown();
  w->Menu().SetShowHook({});
  EXPECT_EQ(w->audio().CurrentStream, stream);
  const int played = Playing(*w);
  Click(w->Button(2));
  EXPECT_EQ(w->audio().CurrentStream, 0u);
  EXPECT_EQ(w->windowTitle(), "Sonvale");
  EXPECT_FALSE(w->Paused());
  // Play after Stop starts the last-played entry again, not the one after it.
  Click(w->Button(0));
  EXPECT_TRUE(StreamActive(*w));
  EXPECT_EQ(Playing(*w), played);
  EXPECT_LT(ModBass::PositionSeconds(w->audio().Library(), w->audio().CurrentStream), 0.5);
  Exit(w);
}

TEST_F(Player, ButtonHoverCapturesTheMouseUntilItLeaves) {
  auto w = Start();
  PictureBox* b = w->Button(4);
  Send(b, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(QWidget::mouseGrabber(), b);
  EXPECT_EQ(b->Image().pixel(3, 3) & 0xFFFFFF, 0x333333u);
  Send(b, QEvent::MouseMove, QPoint(-4, 5), Qt::NoButton, Qt::NoButton);
  EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
  EXPECT_EQ(b->Image().pixel(3, 3) & 0xFFFFFF, 0x222222u);
  Exit(w);
}
