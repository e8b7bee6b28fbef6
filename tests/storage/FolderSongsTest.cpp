#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "StorageTestUtil.h"
#include "storage/FolderSongs.h"
#include "storage/PlaylistPage.h"

namespace {

// "path" for a plain song, "path#title" for a sheet's track.
QStringList Rows(const PlaylistPage& page, const QString& root) {
  QStringList out;
  for (int i = 0; i < page.List.P_Full_Count(); ++i) {
    const ItemPtr it = page.List.P_Full_Item(i);
    QString row = it->File.mid(root.size() + 1);
    if (it->Cue) row += u'#' + it->Title;
    out << row;
  }
  return out;
}

// A one-file sheet gets two tracks, a sheet of several files one track for each.
QByteArray Sheet(const QStringList& files) {
  QByteArray s = "PERFORMER A\nTITLE Album\n";
  const int perFile = files.size() == 1 ? 2 : 1;
  int track = 1;
  for (const QString& f : files) {
    s += "FILE \"" + f.toUtf8() + "\" WAVE\n";
    for (int k = 0; k < perFile; ++k, ++track)
      s += QStringLiteral("  TRACK %1 AUDIO\n    TITLE t%1\n    INDEX 01 00:0%2:00\n")
               .arg(track)
               .arg(k)
               .toUtf8();
  }
  return s;
}

}  // namespace

TEST(FolderSongs, SheetsStandForTheFilesTheyDescribe) {
  StorageTest::UseBuiltInFormats();
  QTemporaryDir dir;
  const QString root = dir.path();
  struct File {
    const char* path;
    QByteArray bytes;
  } files[] = {
      // A one-file sheet: its tracks come where cd.wav would; a copy of the sheet adds nothing more.
      {"a.mp3", "x"},
      {"cd.wav", "x"},
      {"cd.cue", Sheet({"cd.wav"})},
      {"cd (copy).cue", Sheet({"cd.wav"})},
      {"z.mp3", "x"},
      // Two files: the tracks take the first one's place, the second leaves the list.
      {"Two/d1.wav", "x"},
      {"Two/d1x.mp3", "x"},
      {"Two/d2.wav", "x"},
      {"Two/disc.cue", Sheet({"d1.wav", "d2.wav"})},
      // A sheet naming a converted file (cd.wav beside cd.mp3) still claims it.
      {"Conv/cd.mp3", "x"},
      {"Conv/cd.cue", Sheet({"cd.wav"})},
      // Sheets naming no song of their own folder change nothing.
      {"Other/o.mp3", "x"},
      {"Other/up.cue", Sheet({"../z.mp3"})},
      {"Other/gone.cue", Sheet({"missing.wav"})},
      {"Other/bad.cue", "not a sheet"},
  };
  for (const File& f : files) ASSERT_TRUE(StorageTest::WriteFile(root + "/" + f.path, f.bytes));

  PlaylistPage page;
  page.AddMediaFolder(root);
  EXPECT_EQ(Rows(page, root),
            QStringList({"a.mp3", "cd.wav#t1", "cd.wav#t2", "z.mp3", "Conv/cd.mp3#t1", "Conv/cd.mp3#t2",
                         "Other/o.mp3", "Two/d1.wav#t1", "Two/d2.wav#t2", "Two/d1x.mp3"}));
  const ItemPtr track = page.List.P_Full_Item(1);
  EXPECT_TRUE(track->Tag);
  EXPECT_EQ(track->Album, "Album");

  // A dropped folder and a list line naming a folder are added the same way.
  PlaylistPage dropped;
  dropped.FilesDropped({root + "/Two"});
  EXPECT_EQ(Rows(dropped, root), QStringList({"Two/d1.wav#t1", "Two/d2.wav#t2", "Two/d1x.mp3"}));
  ASSERT_TRUE(StorageTest::WriteFile(root + "/list.m3u", (root + "/Conv\n").toUtf8()));
  PlaylistPage listed;
  listed.AddPlayList(root + "/list.m3u");
  EXPECT_EQ(Rows(listed, root), QStringList({"Conv/cd.mp3#t1", "Conv/cd.mp3#t2"}));
}

TEST(FolderSongs, TheWalkEndsWhenTheSongsFillTheRoomLeft) {
  StorageTest::UseBuiltInFormats();
  QTemporaryDir dir;
  const QString root = dir.path();
  for (const char* f : {"1.mp3", "a/2.mp3", "a/3.mp3", "b/4.mp3", "c/d/5.mp3"})
    ASSERT_TRUE(StorageTest::WriteFile(root + "/" + f, "x"));
  auto names = [&](const std::vector<ItemPtr>& songs) {
    QStringList out;
    for (const ItemPtr& s : songs) out << s->File.mid(root.size() + 1);
    return out;
  };
  EXPECT_EQ(names(FolderSongs::Collect(root)),
            (QStringList{"1.mp3", "a/2.mp3", "a/3.mp3", "b/4.mp3", "c/d/5.mp3"}));
  // The first ones of the whole walk, in its order.
  EXPECT_EQ(names(FolderSongs::Collect(root, 2)), (QStringList{"1.mp3", "a/2.mp3"}));
  EXPECT_TRUE(FolderSongs::Collect(root, 0).empty());

  // A page near its limit takes in only what it still has room for.
  PlaylistPage page;
  for (int i = 0; i < clsArray::kCapacity - 3; ++i) page.AddFile(root + "/1.mp3");
  page.AddMediaFolder(root);
  EXPECT_EQ(page.List.P_Full_Count(), clsArray::kCapacity);
  EXPECT_EQ(page.List.P_Full_Item(clsArray::kCapacity - 1)->File, root + "/a/3.mp3");
}
