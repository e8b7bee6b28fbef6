// A playlist that follows a folder, set up from the tab menu: the folder's songs come in, the tab
// carries the mark, songs copied in while the player runs or while it is off are added, and the
// binding outlives a restart until the menu ends it.

#include "PlayerSupport.h"
#include "app/FolderSync.h"

using namespace e2e;

namespace {

constexpr int kPatienceMs = 10000;  // a loaded machine; the latency is measured by a benchmark

}  // namespace

TEST_F(Player, TabFollowsAFolderWhileRunningAndAtStart) {
  const QString lib = root + "/library";
  CopyTree(root + "/music", lib);
  const QStringList three{"01 alpha.wav", "02 beta.wav", "03 gamma.wav"};
  {
    auto w = Start();
    AnswerMenus(*w, QStringLiteral("同步資料夾…"));
    AnswerFolderDialog(lib);
    Click(w->Tabs(), TabPoint(*w, 0), Qt::RightButton);
    w->Menu().SetShowHook({});
    EXPECT_TRUE(QTest::qWaitFor([&] { return Files(Page(*w)) == three; }, kPatienceMs))
        << Files(Page(*w)).join(",").toStdString();
    const QImage tabs = w->Tabs()->Image();
    bool marked = false;
    for (int x = tabs.width() - 12; x < tabs.width(); ++x)
      for (int y = 0; y < 10; ++y) marked = marked || tabs.pixelColor(x, y) == QColor(255, 121, 74);
    EXPECT_TRUE(marked) << "the tab shows that it follows a folder";

    QFile::copy(root + "/lyrics/sung.wav", lib + "/sung.wav");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Files(Page(*w)).size() == 4; }, kPatienceMs));
    EXPECT_EQ(FileAt(*w, 3), "sung.wav");
    Exit(w);
  }
  ASSERT_TRUE(QFile::exists(root + "/WatchedFolders.json"));

  // While the player is off one song goes and one comes.
  ASSERT_TRUE(QFile::remove(lib + "/02 beta.wav"));
  QDir().mkpath(lib + "/sub");
  ASSERT_TRUE(QFile::copy(root + "/cue/image.wav", lib + "/sub/image.wav"));
  settings.Load(root + "/Setting.ini");
  auto w = Start();
  const QStringList now{"01 alpha.wav", "03 gamma.wav", "sung.wav", "image.wav"};
  EXPECT_TRUE(QTest::qWaitFor([&] { return Files(Page(*w)) == now; }, kPatienceMs))
      << Files(Page(*w)).join(",").toStdString();

  // A tree larger than may be watched: the tab menu says it is rescanned instead.
  w->Sync()->SetWatchLimit(0);
  w->Sync()->Refresh();
  ASSERT_TRUE(w->Sync()->Polling());
  QStringList notes;
  w->Menu().SetShowHook([&](QMenu* m) {
    for (QAction* a : m->actions())
      if (!a->isEnabled()) notes << a->text();
    return 0;
  });
  Click(w->Tabs(), TabPoint(*w, 0), Qt::RightButton);
  EXPECT_EQ(notes, QStringList{QStringLiteral("資料夾太多，無法即時監看：每 10 秒重新掃描")});

  // 停止同步 names the folder; choosing it ends the binding and keeps the songs.
  AnswerMenus(*w, lib);
  Click(w->Tabs(), TabPoint(*w, 0), Qt::RightButton);
  w->Menu().SetShowHook({});
  EXPECT_TRUE(Page(*w)->Core().WatchedFolders.isEmpty());
  EXPECT_FALSE(QFile::exists(root + "/WatchedFolders.json"));
  QFile::copy(root + "/music/02 beta.wav", lib + "/02 beta.wav");
  QTest::qWait(FolderSync::kBurstMs + FolderSync::kSettleMs + 300);
  EXPECT_EQ(Files(Page(*w)), now);
  Exit(w);
}
