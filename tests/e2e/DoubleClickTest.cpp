// Every title and bottom button double-clicked once, as users do out of habit: each acts once.
// The clicks go the window system's way, so the second press lands on whatever widget the first
// click left under the pointer (the play button once pause has hidden itself).

#include <QSignalSpy>

#include "PlayerSupport.h"
#include "windows/SystemInput.h"

using namespace e2e;

TEST_F(Player, EveryButtonDoubleClickedActsOnce) {
  auto w = Start();
  w->TrayIcon()->AvailableHook = [] { return true; };  // a desktop whose tray shows the icon
  w->TrayIcon()->VisibleHook = [] { return true; };
  settings.LoopIndex = 1;  // a song that ends leaves the rows as they are
  DropFiles(Rows(*w), {root + "/cue/image.wav", root + "/music/01 alpha.wav", root + "/music/02 beta.wav",
                       root + "/music/03 gamma.wav"});
  ASSERT_EQ(Page(*w)->List().ListCount(), 4);
  int starts = 0, menus = 0;
  auto load = w->audio().Hooks.loadLyrics;
  w->audio().Hooks.loadLyrics = [&](const QString& p, const QString& song) {
    ++starts;
    load(p, song);
  };
  w->Menu().SetShowHook([&](QMenu*) { return ++menus, 0; });
  std::vector<std::unique_ptr<QSignalSpy>> clicks;
  for (int i = 0; i < 12; ++i)
    clicks.push_back(std::make_unique<QSignalSpy>(w->Button(i), &PictureBox::Click));
  auto twice = [&](int i) { sysinput::DoubleClick(w->Button(i)); };

  twice(0);  // play: the first song starts once (2.4 s long)
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(Playing(*w), 0);
  twice(1);  // pause, and the second press on the play button now in its place does not resume
  EXPECT_TRUE(w->Paused());
  EXPECT_EQ(w->audio().Library().ChannelIsActive(w->audio().CurrentStream), AudioLibrary::Paused);
  EXPECT_TRUE(w->Button(1)->isHidden());
  twice(0);  // resume, and the pause button in its place does not pause again
  EXPECT_EQ(w->audio().Library().ChannelIsActive(w->audio().CurrentStream), AudioLibrary::Playing);
  EXPECT_FALSE(w->Button(1)->isHidden());
  EXPECT_EQ(starts, 1);
  twice(4);  // next: one song further
  EXPECT_EQ(Playing(*w), 1);
  twice(3);  // previous: one song back
  EXPECT_EQ(Playing(*w), 0);
  EXPECT_EQ(starts, 3);
  twice(5);  // one step of the play mode
  EXPECT_EQ(settings.LoopIndex, 2);
  twice(2);  // stop
  EXPECT_EQ(w->audio().CurrentStream, 0u);
  EXPECT_EQ(starts, 3);
  twice(6);  // the equaliser menu, once
  twice(7);  // the main menu, once
  EXPECT_EQ(menus, 2);
  twice(8);  // minimised
  EXPECT_TRUE(w->isMinimized());
  w->showNormal();
  QTest::qWait(20);
  twice(9);  // maximised, not maximised and restored again
  EXPECT_TRUE(w->isMaximized());
  w->showNormal();
  QTest::qWait(20);  // the layout follows the restored size
  twice(11);         // to the tray, not hidden and shown again
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(w->TrayIcon()->Shown());
  w->ToggleWindow();
  ASSERT_TRUE(w->isVisible());
  twice(10);  // exit
  EXPECT_FALSE(w->isVisible());
  EXPECT_TRUE(QFile::exists(root + "/Database.db"));
  for (int i = 0; i < 12; ++i)
    EXPECT_EQ(clicks[i]->count(), i == 0 ? 2 : 1) << "button " << i;  // play twice over
  clicks.clear();
  w->audio().Hooks.loadLyrics = nullptr;
  w.reset();
}
