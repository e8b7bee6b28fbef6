// A song whose name is not UTF-8 (a Big5 name from an old archive) through every place a path
// meets the file system: found, kept by the start-up, saved, exported and imported again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "StorageTestUtil.h"
#include "platform/RawName.h"
#include "platform/RegularFile.h"
#include "storage/ModDatabase.h"
#include "storage/ModFileFind.h"
#include "storage/PlaylistPage.h"

namespace {

class RawNames : public ::testing::Test {
 protected:
  void SetUp() override {
    StorageTest::UseBuiltInFormats();
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    // A folder and a song, both named 你好 in Big5.
    folderBytes = QFile::encodeName(root) + "/\xa7\x41\xa6n";
    songBytes = folderBytes + "/\xa7\x41\xa6n.mp3";
    ASSERT_EQ(::mkdir(folderBytes.constData(), 0700), 0);
    const int fd = ::open(songBytes.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    song = RawName::FromBytes(songBytes);
  }
  // The temporary folder's own removal reads names as UTF-8 and would leave these behind.
  void TearDown() override {
    ::unlink(songBytes.constData());
    ::rmdir(folderBytes.constData());
  }
  QTemporaryDir dir;
  QString root, song;
  QByteArray folderBytes, songBytes;
};

}  // namespace

TEST_F(RawNames, FoundAndTestedAsTheFileItIs) {
  const ModFileFind::FindResult found = ModFileFind::FindFiles(root, ModFileFind::AudioFilePattern(), true);
  ASSERT_EQ(found.FoundFiles.size(), 1);
  EXPECT_EQ(RawName::ToBytes(found.FoundFiles.first()), songBytes);
  EXPECT_TRUE(ModFileFind::FileExists(song));
  EXPECT_TRUE(ModFileFind::IsFolder(ModFileFind::FolderOf(song)));
  EXPECT_TRUE(RegularFile::Exists(song));
  EXPECT_EQ(RegularFile::ReadAll(song, 10), QByteArray("x"));
  // A drop of the file, and of its folder, adds it.
  PlaylistPage page;
  page.FilesDropped({song, root});
  ASSERT_EQ(page.List.P_Full_Count(), 2);
  EXPECT_EQ(QString(page.List.P_Full_Item(0)->File), song);
  EXPECT_EQ(QString(page.List.P_Full_Item(1)->File), song);
}

TEST_F(RawNames, SurvivesASaveAndTheStartUpCheck) {
  PlaylistPage page;
  page.AddFile(song, -1);
  page.AddFile(root + "/gone.mp3", -1);  // missing from a folder that is there: dropped
  const QString db = root + "/Database.db";
  ASSERT_TRUE(ModDatabase::SaveBytes(db, ModDatabase::Serialize({&page}, 0)));
  const ModDatabase::Contents loaded = ModDatabase::Load(db);
  ASSERT_EQ(loaded.Playlists.size(), 1u);
  ASSERT_EQ(loaded.Playlists[0].Items.size(), 1u);
  EXPECT_EQ(QString(loaded.Playlists[0].Items[0]->File), song);
  EXPECT_EQ(RawName::ToBytes(loaded.Playlists[0].Items[0]->File), songBytes);
}

TEST_F(RawNames, ExportsAsAFileAddressThatImportsToTheSameFile) {
  PlaylistPage page;
  page.AddFile(song, -1);
  page.AddFile(root + "/plain.mp3", -1);
  const QByteArray list = PlaylistPage::ExportBytes(page.List, root + "/");
  // The list stays UTF-8; the name's bytes are its escapes.
  EXPECT_TRUE(list.contains("\r\nfile://"));
  EXPECT_TRUE(list.contains("/%A7A%A6n/%A7A%A6n.mp3\r\n"));
  EXPECT_TRUE(list.endsWith("\r\nplain.mp3"));
  const QString m3u8 = root + "/list.m3u8";
  ASSERT_TRUE(StorageTest::WriteFile(m3u8, list));
  PlaylistPage back;
  back.AddPlayList(m3u8);
  ASSERT_EQ(back.List.P_Full_Count(), 2);
  EXPECT_EQ(QString(back.List.P_Full_Item(0)->File), song);
  EXPECT_EQ(QString(back.List.P_Full_Item(1)->File), root + "/plain.mp3");
}
