#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "StorageTestUtil.h"
#include "model/clsArray.h"
#include "platform/ByteHash.h"
#include "storage/ModDatabase.h"
#include "storage/PlaylistPage.h"

namespace {

using StorageTest::ReadAll;
using StorageTest::WriteFile;

std::unique_ptr<PlaylistPage> Page(const QString& title, int songs, const QString& folder = "/music") {
  auto page = std::make_unique<PlaylistPage>();
  page->Title = title;
  for (int i = 0; i < songs; ++i) {
    auto it = std::make_shared<clsItem>();
    it->File = QString("%1/%2.mp3").arg(folder).arg(i);
    it->Title = QString("song %1").arg(i);
    page->List.ArrAdd(it);
  }
  return page;
}

ino_t Inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

QStringList Damaged(const QString& dir) {
  return QDir(dir).entryList({"Database.db.damaged-*"}, QDir::Files, QDir::Name);
}

}  // namespace

// A load that stops before the normal end keeps the file as it was, under a dated name, before
// any save can replace it; a whole file keeps nothing.
TEST(DatabaseRecovery, DamagedFileIsKeptWithItsBytes) {
  const auto a = Page("a", 110), b = Page("b", 3);
  const QByteArray good = ModDatabase::Serialize({a.get(), b.get()}, 0);
  // The 51st record's flags byte with the end bit set: the block ends there, 60 songs unread.
  const qsizetype flags51 = ModDatabase::Serialize({Page("a", 50).get()}, 0).size() - 1;
  QByteArray flipped = good;
  flipped[flags51] = char(flipped[flags51] ^ 0x08);
  // The first record's title length with its sign bit set.
  QByteArray length = good;
  length[2 + 2 + 2 + 4 + 57 + 1] = char(0x80);
  const struct {
    const char* name;
    QByteArray bytes;
    bool damaged;
  } cases[] = {
      {"whole", good, false},
      {"flag byte flipped", flipped, true},
      {"text length flipped", length, true},
      {"cut in the middle", good.left(good.size() / 2), true},
      {"one byte", good.left(1), true},
      {"trailing bytes", good + "x", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("Database.db");
    ASSERT_TRUE(WriteFile(path, c.bytes));
    const ModDatabase::Contents loaded = ModDatabase::LoadAtStartup(path);
    EXPECT_EQ(loaded.Complete, !c.damaged);
    const QStringList kept = Damaged(dir.path());
    if (!c.damaged) {
      EXPECT_TRUE(kept.isEmpty());
      continue;
    }
    ASSERT_EQ(kept.size(), 1);
    EXPECT_TRUE(QRegularExpression("^Database\\.db\\.damaged-\\d{8}-\\d{6}$").match(kept[0]).hasMatch());
    EXPECT_EQ(ReadAll(dir.filePath(kept[0])), c.bytes);
    // The save that follows replaces the database; the damaged copy stays as it was.
    std::vector<const PlaylistPage*> pages;
    std::vector<std::unique_ptr<PlaylistPage>> owned;
    for (const auto& pl : loaded.Playlists) {
      owned.push_back(std::make_unique<PlaylistPage>());
      ModDatabase::LoadPlaylist(*owned.back(), pl);
      pages.push_back(owned.back().get());
    }
    ASSERT_TRUE(ModDatabase::Save(path, pages, 0));
    EXPECT_EQ(ReadAll(dir.filePath(kept[0])), c.bytes);
  }
}

TEST(DatabaseRecovery, OnlyTheNewestFiveDamagedCopiesStay) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Database.db");
  for (int i = 0; i < 6; ++i)
    ASSERT_TRUE(WriteFile(QString("%1.damaged-2020010%2-000000").arg(path).arg(i + 1), "old"));
  ASSERT_TRUE(WriteFile(path, QByteArray("\x01\x00\x05", 3)));
  const QString kept = ModDatabase::KeepDamaged(path);
  ASSERT_FALSE(kept.isEmpty());
  const QStringList left = Damaged(dir.path());
  ASSERT_EQ(left.size(), 5);
  EXPECT_EQ(left.first(), "Database.db.damaged-20200103-000000");
  EXPECT_EQ(left.last(), QFileInfo(kept).fileName());
  EXPECT_EQ(ReadAll(kept), QByteArray("\x01\x00\x05", 3));
}

// Every save keeps the file it replaces as .bak; a damaged file that was kept aside is not the
// good file a backup is for, so the backup of the last good save stays.
TEST(DatabaseRecovery, BakHoldsThePreviousGoodSave) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Database.db"), bak = path + ".bak";
  const auto one = Page("one", 2), two = Page("two", 3), three = Page("three", 4);
  ASSERT_TRUE(ModDatabase::Save(path, {one.get()}, 0));
  EXPECT_FALSE(QFile::exists(bak));
  ASSERT_TRUE(ModDatabase::Save(path, {two.get()}, 0));
  EXPECT_EQ(ReadAll(bak), ModDatabase::Serialize({one.get()}, 0));
  const ino_t inode = Inode(path);
  ASSERT_TRUE(ModDatabase::Save(path, {three.get()}, 0));
  EXPECT_EQ(Inode(bak), inode);  // moved, not copied
  EXPECT_EQ(ReadAll(bak), ModDatabase::Serialize({two.get()}, 0));

  const QByteArray goodBak = ReadAll(bak);
  const QByteArray cut = ReadAll(path).left(30);
  ASSERT_TRUE(WriteFile(path, cut));
  ModDatabase::LoadAtStartup(path);
  ASSERT_TRUE(ModDatabase::Save(path, {one.get()}, 0));
  EXPECT_EQ(ReadAll(bak), goodBak);
  EXPECT_EQ(ReadAll(dir.filePath(Damaged(dir.path()).at(0))), cut);
}

// The file is read piece by piece: records across the pieces' borders read as from memory.
TEST(DatabaseRecovery, StreamedLoadEqualsTheWholeBytes) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Database.db");
  auto big = Page("big", 0);
  for (int i = 0; i < 6000; ++i) {
    auto it = std::make_shared<clsItem>();
    it->File = QString("/m/%1.mp3").arg(i);
    it->Title = QString(97 + i % 200, QChar(u'a' + i % 26));
    it->Artist = i % 7 ? "same artist" : "other";
    big->List.ArrAdd(it);
  }
  const auto small = Page("small", 5);
  const QByteArray bytes = ModDatabase::Serialize({big.get(), small.get()}, 1);
  ASSERT_GT(bytes.size(), 2 << 20);
  ASSERT_TRUE(WriteFile(path, bytes));
  const auto fromFile = ModDatabase::Load(path, true);
  const auto fromMemory = ModDatabase::Parse(bytes, {});
  EXPECT_TRUE(fromFile.Complete);
  // Every field of every record, as the bytes say; and the bytes read are known without a copy.
  EXPECT_EQ(ModDatabase::Serialize(fromFile), bytes);
  EXPECT_EQ(fromFile.FileSize, bytes.size());
  EXPECT_EQ(fromFile.FileHash, ByteHash::Of(bytes));
  EXPECT_EQ(fromMemory.FileSize, -1);
  // A file with more than a save writes is not read to its end: what it holds stays unknown.
  ASSERT_TRUE(WriteFile(path, bytes + QByteArray(3, 'x')));
  EXPECT_EQ(ModDatabase::Load(path, true).FileSize, -1);
  EXPECT_EQ(fromFile.Active, 1);
  ASSERT_EQ(fromFile.Playlists.size(), 2u);
  for (size_t p = 0; p < 2; ++p) {
    ASSERT_EQ(fromFile.Playlists[p].Items.size(), fromMemory.Playlists[p].Items.size());
    for (size_t i = 0; i < fromFile.Playlists[p].Items.size(); ++i) {
      ASSERT_EQ(fromFile.Playlists[p].Items[i]->Title, fromMemory.Playlists[p].Items[i]->Title) << i;
      ASSERT_EQ(fromFile.Playlists[p].Items[i]->Artist, fromMemory.Playlists[p].Items[i]->Artist) << i;
      ASSERT_EQ(fromFile.Playlists[p].Items[i]->File, fromMemory.Playlists[p].Items[i]->File) << i;
    }
  }
}

// The start-up's rule for songs whose file is gone: dropped from a folder that is there, kept when
// the folder is gone too (the drive is not mounted), so the next save does not lose them.
TEST(DatabaseRecovery, SongsOfAMissingFolderStay) {
  QTemporaryDir dir;
  const QString d = dir.path();
  ASSERT_TRUE(WriteFile(d + "/here/a.mp3", "x"));
  ASSERT_TRUE(WriteFile(d + "/here/周杰倫 稻香.mp3", "x"));
  ASSERT_TRUE(QDir().mkpath(d + "/here/folder.mp3"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/here/fifo.mp3").constData(), 0644), 0);
  ASSERT_TRUE(QFile::link(d + "/here/a.mp3", d + "/here/link.mp3"));
  ASSERT_TRUE(QFile::link(d + "/here", d + "/linked"));
  const struct {
    QString file;
    bool kept;
  } cases[] = {
      {d + "/here/a.mp3", true},
      {d + "/here/gone.mp3", false},
      {d + "/here/fifo.mp3", false},
      {d + "/here/周杰倫 稻香.mp3", true},
      {d + "/here/周杰倫 gone.mp3", false},
      {d + "/here/link.mp3", true},     // a link to a file is the file
      {d + "/here/folder.mp3", false},  // a folder is no song
      {d + "/here/", false},            // nor is the folder itself
      {d + "/linked/a.mp3", true},      // through a linked folder
      {d + "/linked/gone.mp3", false},
      {d + "/here/a.mp3/b.mp3", true},  // "inside" a file: no folder there, as if unplugged
      {d + "/here/../here/a.mp3", true},
      {d + "/unplugged/b.mp3", true},
      {d + "/unplugged/deeper/c.mp3", true},
      {"relative/song.mp3", true},
      {"http://radio.example/stream.mp3", true},
  };
  PlaylistPage page;
  QStringList kept;
  for (const auto& c : cases) {
    auto it = std::make_shared<clsItem>();
    it->File = c.file;
    page.List.ArrAdd(it);
    if (c.kept) kept << c.file;
  }
  const QString path = d + "/Database.db";
  ASSERT_TRUE(ModDatabase::Save(path, {&page}, 0));
  const auto loaded = ModDatabase::LoadAtStartup(path);
  ASSERT_EQ(loaded.Playlists.size(), 1u);
  QStringList files;
  for (const auto& it : loaded.Playlists[0].Items) files << it->File;
  EXPECT_EQ(files, kept);
  EXPECT_TRUE(loaded.Complete);  // dropped songs are no damage
  EXPECT_TRUE(Damaged(d).isEmpty());
}

// Many songs over several folders, checked in runs on several threads: the songs that stay are
// those the rule keeps, in their order, and a page's capacity still bounds each block.
TEST(DatabaseRecovery, ALargeLoadKeepsWhatTheRuleKeepsInOrder) {
  QTemporaryDir dir;
  const QString d = dir.path();
  for (const char* folder : {"/a", "/b", "/c"}) ASSERT_TRUE(QDir().mkpath(d + folder));
  PlaylistPage page, full;
  QStringList kept;
  for (int i = 0; i < 5000; ++i) {
    // Runs of one folder of varying length, every third file missing.
    const QString file = QString("%1/%2/%3.mp3").arg(d).arg(QChar(u'a' + (i / 7 + i / 1500) % 3)).arg(i);
    if (i % 3 != 0) {
      ASSERT_TRUE(WriteFile(file, ""));
      kept << file;
    }
    auto it = std::make_shared<clsItem>();
    it->File = file;
    page.List.ArrAdd(it);
  }
  // A full page in a folder that is not there, one song over: all kept by the rule, one too many.
  for (int i = 0; i < clsArray::kCapacity; ++i) {
    auto it = std::make_shared<clsItem>();
    it->File = QString("%1/unplugged/%2.mp3").arg(d).arg(i);
    full.List.ArrAdd(it);
  }
  const QString path = d + "/Database.db";
  QByteArray bytes = ModDatabase::Serialize({&page, &full}, 0);
  // The page cannot hold the last song, so the file gets it written by hand: one record more.
  auto extra = std::make_shared<clsItem>();
  extra->File = d + "/unplugged/last.mp3";
  QByteArray record;
  ModDatabase::PutItemToFile(record, *extra);
  bytes.insert(bytes.size() - 1, record);
  ASSERT_TRUE(WriteFile(path, bytes));

  const auto loaded = ModDatabase::Load(path);
  ASSERT_EQ(loaded.Playlists.size(), 2u);
  QStringList files;
  for (const auto& it : loaded.Playlists[0].Items) files << it->File;
  EXPECT_EQ(files, kept);
  ASSERT_EQ(loaded.Playlists[1].Items.size(), size_t(clsArray::kCapacity));
  EXPECT_EQ(loaded.Playlists[1].Items.back()->File,
            QString("%1/unplugged/%2.mp3").arg(d).arg(clsArray::kCapacity - 1));
  EXPECT_FALSE(loaded.Complete);  // the song over the capacity is lost
}

// The load from a file finds where records end before it reads them, in runs on other threads:
// whatever the bytes, cut or damaged anywhere, it gives what reading them in order gives.
TEST(DatabaseRecovery, ALoadFromAFileGivesWhatTheBytesReadInOrderGive) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Database.db");
  auto a = Page("a", 3, "/x"), b = Page("bee", 2, "/y/z");
  a->List.ArrItem(1)->Artist = "Åsa";
  a->List.ArrItem(1)->FullTitle = "Åsa - song 1";
  const QByteArray good = ModDatabase::Serialize({a.get(), b.get()}, 1);
  std::vector<QByteArray> cases;
  for (qsizetype cut = 0; cut < good.size(); ++cut) cases.push_back(good.left(cut));
  // A record without a file ends its block as damaged.
  QByteArray noFile;
  ModDatabase::PutItemToFile(noFile, clsItem());
  const qsizetype second = ModDatabase::Serialize({Page("a", 1, "/x").get()}, 0).size() - 1;
  cases.push_back(QByteArray(good).insert(second, noFile));
  for (qsizetype at = 0; at < good.size(); ++at)
    for (const char bits : {char(0x80), char(0x08)}) {
      QByteArray flipped = good;
      flipped[at] = char(flipped[at] ^ bits);
      cases.push_back(flipped);
    }
  for (const QByteArray& bytes : cases) {
    ASSERT_TRUE(WriteFile(path, bytes));
    const auto fromFile = ModDatabase::Load(path, true);
    const auto inOrder = ModDatabase::Parse(bytes, {});
    ASSERT_EQ(ModDatabase::Serialize(fromFile), ModDatabase::Serialize(inOrder))
        << bytes.toHex().toStdString();
    ASSERT_EQ(fromFile.Complete, inOrder.Complete) << bytes.toHex().toStdString();
  }
}
