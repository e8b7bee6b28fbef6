// A playlist that follows a folder, in a folder on tmpfs where the system has one: songs copied
// in, removed, renamed or moved, a burst of files, a drive unplugged and plugged back, and a tree
// too large to watch.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>

#include "app/FolderSync.h"
#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"
#include "info/ModSongInfo.h"
#include "storage/FolderSongs.h"
#include "storage/PlaylistPage.h"

namespace {

// Long enough for a loaded machine; the latency itself is measured by a benchmark.
constexpr int kPatienceMs = 10000;

bool WaitFor(const std::function<bool()>& done, int ms = kPatienceMs) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(5);
  }
  return true;
}

// Lets the folders' events and every timer that may follow them run out.
void Settle() {
  WaitFor([] { return false; }, FolderSync::kBurstMs + FolderSync::kSettleMs + 500);
}

void Write(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Read(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ID3v1-tagged fixture with another title: the same size, another song.
QByteArray TitledSong(const QByteArray& title) {
  QByteArray bytes = Read(SV_TEST_DATA "/info/v1.mp3");
  QByteArray field = title.left(30);
  field.append(QByteArray(30 - field.size(), '\0'));
  bytes.replace(bytes.size() - 125, 30, field);
  return bytes;
}

// Backdated, so that a file written by the test is not taken for one still being written.
void Age(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadWrite));
  f.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime);
}

QStringList Files(const PlaylistPage& page) {
  QStringList out;
  for (int i = 0; i < page.List.P_Full_Count(); ++i) out << page.List.P_Full_Item(i)->File.toString();
  return out;
}

// A failure then names the paths.
std::string Lines(const QStringList& paths) { return paths.join('\n').toStdString(); }

class FolderSyncTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ModBass::LoadPlugins(QStringLiteral("/nonexistent-plugin-folder"));  // mp2|mp3|ogg|wav
  }

  void SetUp() override {
    // tmpfs where there is one: what a fast copy or an unpack looks like to inotify.
    const QString shm = QStringLiteral("/dev/shm");
    const bool tmpfs = QFileInfo(shm).isDir() && QFileInfo(shm).isWritable();
    m_dir = std::make_unique<QTemporaryDir>(tmpfs ? shm + "/sonvale-sync-XXXXXX" : QString());
    ASSERT_TRUE(m_dir->isValid());
    root = m_dir->path() + "/music";
    page.WatchedFolders = {root};
    sync = std::make_unique<FolderSync>([this] { return std::vector<PlaylistPage*>{&page}; });
    QObject::connect(sync.get(), &FolderSync::Synced, [this](PlaylistPage*, int a, int r, int m) {
      ++updates, added += a, removed += r, moved += m;
    });
  }

  void Reset() { updates = added = removed = moved = 0; }

  std::unique_ptr<QTemporaryDir> m_dir;
  QString root;
  PlaylistPage page;
  std::unique_ptr<FolderSync> sync;
  int updates = 0, added = 0, removed = 0, moved = 0;
};

TEST_F(FolderSyncTest, CopiedRemovedRenamedAndUnpluggedSongs) {
  const QByteArray song = Read(SV_TEST_DATA "/audio/plain22.mp3");
  for (const char* f : {"/a/2.mp3", "/a/1.mp3", "/top.mp3"}) Write(root + f, song), Age(root + f);
  sync->Refresh();
  // At start: what a folder add gives, in its order.
  QStringList expected;
  for (const ItemPtr& e : FolderSongs::Collect(root)) expected << e->File.toString();
  ASSERT_EQ(expected, (QStringList{root + "/top.mp3", root + "/a/1.mp3", root + "/a/2.mp3"}));
  EXPECT_EQ(Lines(Files(page)), Lines(expected));
  EXPECT_FALSE(sync->Polling());

  // An album of 20 files copied into a new folder: one update, appended in folder-add order,
  // and the new folder is watched from then on.
  Reset();
  for (int i = 20; i >= 1; --i) Write(root + QString("/b/%1.mp3").arg(i, 2, 10, QChar('0')), song);
  ASSERT_TRUE(WaitFor([&] { return page.List.P_Full_Count() == 23; })) << page.List.P_Full_Count();
  Settle();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(added, 20);
  EXPECT_EQ(page.List.P_Full_Item(3)->File, root + "/b/01.mp3");
  EXPECT_EQ(page.List.P_Full_Item(22)->File, root + "/b/20.mp3");
  Reset();
  Write(root + "/b/21.mp3", song);
  ASSERT_TRUE(WaitFor([&] { return page.List.P_Full_Count() == 24; }));

  // Removed: the row goes. Renamed within the tree: the same row (rating and place kept).
  page.List.P_Full_Item(0)->Rating = 4;
  const ItemPtr top = page.List.P_Full_Item(0);
  ModSongInfo::LazyRead(*top, ModSongInfo::TagCase::AsTagged);  // its details known, as a drawn row's are
  ASSERT_TRUE(QFile::remove(root + "/a/2.mp3"));
  ASSERT_TRUE(QFile::rename(root + "/top.mp3", root + "/b/renamed.mp3"));
  ASSERT_TRUE(
      WaitFor([&] { return page.List.P_Full_Count() == 23 && top->File == root + "/b/renamed.mp3"; }));
  EXPECT_EQ(page.List.P_Full_Item(0), top);
  EXPECT_EQ(top->Rating, 4);
  EXPECT_FALSE(Files(page).contains(root + "/a/2.mp3"));
  EXPECT_EQ(Files(page).count(root + "/b/renamed.mp3"), 1);

  // Unplugged: the folder itself is gone, and its songs stay.
  Settle();
  Reset();
  const QStringList before = Files(page);
  ASSERT_TRUE(QDir(root).removeRecursively());
  Settle();
  EXPECT_EQ(Lines(Files(page)), Lines(before));
  EXPECT_EQ(updates, 0);
  // Plugged back with one song more: that song is added, the others are where they were.
  Write(m_dir->path() + "/stage/a/1.mp3", song);
  Write(m_dir->path() + "/stage/new.mp3", TitledSong("new"));  // not a copy of a song that went
  Age(m_dir->path() + "/stage/new.mp3");
  ASSERT_TRUE(QDir().rename(m_dir->path() + "/stage", root));
  ASSERT_TRUE(WaitFor([&] { return page.List.P_Full_Count() == before.size() - 21; }, 2 * kPatienceMs))
      << "songs missing from the drive that came back leave";
  EXPECT_EQ(Lines(Files(page)), Lines({before[1], root + "/new.mp3"}));
}

// A file that went and a file of the same size that came are one song moved only when their
// tags agree; else one song left and another came.
TEST_F(FolderSyncTest, MoveNeedsTheSameSizeAndTags) {
  struct Case {
    const char* title;
    int moved, removed, added;
  };
  for (const Case c : {Case{"only v1", 1, 0, 0}, Case{"another", 0, 1, 1}}) {
    SCOPED_TRACE(c.title);
    QDir(root).removeRecursively();
    Write(root + "/keep.mp3", Read(SV_TEST_DATA "/audio/plain22.mp3"));
    Write(root + "/old.mp3", TitledSong("only v1"));
    Age(root + "/keep.mp3"), Age(root + "/old.mp3");
    while (page.List.P_Full_Count() > 0) page.List.ArrRemove(0);
    sync->Refresh();
    ASSERT_EQ(page.List.P_Full_Count(), 2);
    const ItemPtr old = page.List.P_Full_Item(1);
    ModSongInfo::LazyRead(*old, ModSongInfo::TagCase::AsTagged);
    ASSERT_EQ(old->Title.toString(), "only v1");
    Reset();
    const QByteArray other = TitledSong(c.title);
    ASSERT_EQ(other.size(), Read(root + "/old.mp3").size());
    ASSERT_TRUE(QFile::remove(root + "/old.mp3"));
    Write(m_dir->path() + "/new.mp3", other);
    Age(m_dir->path() + "/new.mp3");
    ASSERT_TRUE(QFile::rename(m_dir->path() + "/new.mp3", root + "/new.mp3"));
    ASSERT_TRUE(WaitFor([&] { return updates > 0; }));
    EXPECT_EQ(moved, c.moved);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(added, c.added);
    EXPECT_EQ(Lines(Files(page)), Lines({root + "/keep.mp3", root + "/new.mp3"}));
    EXPECT_EQ(page.List.P_Full_Item(1) == old, c.moved == 1);
  }
}

// 10000 songs in 1000 folders are watched folder by folder; 5000 files unpacked at once become
// one update.
TEST_F(FolderSyncTest, LargeTreeWatchedAndABurstIsOneUpdate) {
  for (int d = 0; d < 1000; ++d)
    for (int f = 0; f < 10; ++f) Write(root + QString("/%1/%2.mp3").arg(d, 4, 10, QChar('0')).arg(f), "x");
  sync->Refresh();
  ASSERT_LT(1001, FolderSync::SystemWatchLimit() / 2) << "this system watches fewer folders";
  EXPECT_FALSE(sync->Polling());
  EXPECT_EQ(sync->WatchedFolderCount(), 1001);
  // Files written a moment ago may still be arriving: they come once they have settled.
  ASSERT_TRUE(WaitFor([&] { return page.List.P_Full_Count() == 10000; })) << page.List.P_Full_Count();

  // The list holds at most 10000 songs: the unpack goes to a second list of the same tree.
  PlaylistPage second;
  second.WatchedFolders = {root + "/unpacked"};
  page.WatchedFolders.clear();
  FolderSync other([&] { return std::vector<PlaylistPage*>{&page, &second}; });
  int updates2 = 0, added2 = 0;
  QObject::connect(&other, &FolderSync::Synced,
                   [&](PlaylistPage*, int a, int, int) { ++updates2, added2 += a; });
  QDir().mkpath(root + "/unpacked");
  other.Refresh();
  for (int f = 0; f < 5000; ++f) Write(root + QString("/unpacked/%1/%2.mp3").arg(f / 100).arg(f % 100), "x");
  ASSERT_TRUE(WaitFor([&] { return second.List.P_Full_Count() == 5000; }));
  Settle();
  EXPECT_EQ(updates2, 1);
  EXPECT_EQ(added2, 5000);
}

// A tree larger than the watch limit is looked at periodically instead, and says so.
TEST_F(FolderSyncTest, TooManyFoldersFallsBackToRescans) {
  for (const char* f : {"/a/1.mp3", "/b/1.mp3", "/c/1.mp3"}) Write(root + f, "x"), Age(root + f);
  sync->SetWatchLimit(2);
  sync->SetRescanInterval(300);
  sync->Refresh();
  EXPECT_TRUE(sync->Polling());
  EXPECT_EQ(sync->WatchedFolderCount(), 0);
  ASSERT_EQ(page.List.P_Full_Count(), 3);
  Write(root + "/c/2.mp3", "x");
  ASSERT_TRUE(WaitFor([&] { return page.List.P_Full_Count() == 4; }));
  // Room enough again: watched, no more rescans.
  sync->SetWatchLimit(100);
  sync->Refresh();
  EXPECT_FALSE(sync->Polling());
  EXPECT_EQ(sync->WatchedFolderCount(), 4);
}

}  // namespace
