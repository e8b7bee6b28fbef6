// The files kept beside the database: the play-next queues (found again by path when the rows
// moved since) and the folders the playlists follow; damaged files give nothing.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "storage/PlayQueueFile.h"
#include "storage/PlaylistPage.h"
#include "storage/SideFile.h"
#include "storage/WatchedFoldersFile.h"

namespace {

void Fill(PlaylistPage& page, const QStringList& files) {
  for (const QString& f : files) page.AddFile(f);
}

QStringList QueuedFiles(const PlaylistPage& page) {
  QStringList out;
  auto& full = const_cast<PlaylistPage&>(page).List.FullArray();
  for (int key : page.List.Queue()) out << full.itemByKey(key)->File.toString();
  return out;
}

}  // namespace

TEST(SideFiles, QueueComesBackByPlaceOrByPath) {
  PlaylistPage first, second;
  Fill(first, {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/b.mp3"});
  Fill(second, {"/n/x.ogg"});
  for (int row : {3, 0, 2}) first.List.QueueAdd(first.List.keyByIndex(row));
  const QByteArray bytes = PlayQueueFile::Serialize({&first, &second});

  // The same lists: the same rows, the second of two equal paths included.
  PlaylistPage same;
  Fill(same, {"/m/a.mp3", "/m/b.mp3", "/m/c.mp3", "/m/b.mp3"});
  EXPECT_EQ(PlayQueueFile::Restore(bytes, {&same}), 3);
  EXPECT_EQ(same.List.QueuePlace(3), 1);
  EXPECT_EQ(same.List.QueuePlace(1), 0);

  // Rows moved and one gone: the songs are found by their paths; the gone one is passed over.
  PlaylistPage moved;
  Fill(moved, {"/m/c.mp3", "/m/b.mp3", "/m/z.mp3"});
  EXPECT_EQ(PlayQueueFile::Restore(bytes, {&moved}), 2);
  EXPECT_EQ(QueuedFiles(moved), (QStringList{"/m/b.mp3", "/m/c.mp3"}));

  EXPECT_TRUE(PlayQueueFile::Serialize({&second}).isEmpty()) << "nothing queued, nothing to keep";
}

TEST(SideFiles, FoldersFollowedByTab) {
  PlaylistPage a, b, c;
  b.WatchedFolders = {"/music/new", "/media/usb/albums"};
  const QByteArray bytes = WatchedFoldersFile::Serialize({&a, &b, &c});
  PlaylistPage a2, b2;
  EXPECT_EQ(WatchedFoldersFile::Restore(bytes, {&a2, &b2}), 1) << "the third tab is gone";
  EXPECT_TRUE(a2.WatchedFolders.isEmpty());
  EXPECT_EQ(b2.WatchedFolders, b.WatchedFolders);
  EXPECT_TRUE(WatchedFoldersFile::Serialize({&a, &c}).isEmpty());
}

TEST(SideFiles, DamagedOrStrangeContentGivesNothing) {
  const char* const cases[] = {
      "",
      "not json at all",
      R"({"playlists": 5})",
      R"({"playlists": [{"playlist": 7, "songs": [{"row": 0, "file": "/m/a.mp3"}], "folders": ["/m"]}]})",
      R"({"playlists": [{"playlist": 0, "songs": [{"row": "x", "file": 3}], "folders": ["relative/m", 4]}]})",
      R"({"playlists": [{"playlist": -1, "songs": [{"row": 0, "file": "/m/a.mp3"}], "folders": ["/m"]}]})",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    PlaylistPage page;
    Fill(page, {"/m/a.mp3"});
    EXPECT_EQ(PlayQueueFile::Restore(text, {&page}), 0);
    EXPECT_EQ(WatchedFoldersFile::Restore(text, {&page}), 0);
    EXPECT_TRUE(page.List.Queue().empty());
  }
}

TEST(SideFiles, WrittenWholeAndRemovedWhenEmpty) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Queue.json");
  ASSERT_TRUE(SideFile::Write(path, "{\"a\":1}"));
  EXPECT_EQ(SideFile::Read(path), "{\"a\":1}");
  EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0) << "kept private";
  ASSERT_TRUE(SideFile::Write(path, QByteArray()));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(SideFile::Read(path).isEmpty());
}
