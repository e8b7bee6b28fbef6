#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <random>
#include <set>

#include "StorageTestUtil.h"
#include "storage/ModDatabase.h"
#include "storage/PlaylistPage.h"

namespace {

QByteArray Hex(const char* hex) { return QByteArray::fromHex(hex); }

ItemPtr Song(const QString& file, const QString& title = {}) {
  auto it = std::make_shared<clsItem>();
  it->File = file;
  it->Title = title;
  return it;
}

ModDatabase::Contents ParseAll(const QByteArray& bytes) { return ModDatabase::Parse(bytes, {}); }

// A page holding `files`, with `playing` (full-list position) playing.
std::unique_ptr<PlaylistPage> Page(const QString& title, const QStringList& files, int playing = -1) {
  auto page = std::make_unique<PlaylistPage>();
  page->Title = title;
  for (const QString& f : files) page->List.ArrAdd(Song(f, f.section('/', -1)));
  page->List.PlayingByIndex(playing);
  return page;
}

}  // namespace

TEST(Database, ExactBytes) {
  // One empty playlist with an empty title and nothing playing.
  PlaylistPage empty;
  EXPECT_EQ(ModDatabase::Serialize({&empty}, 0), Hex("0100"
                                                     "0000"
                                                     "ffffffff"
                                                     "ff"));

  // One record: every field at a distinct value, so that a field written at the wrong offset shows.
  clsItem it;
  it.Tag = true;
  it.Http = true;
  it.Time = 123.6f;
  it.Offset = 2;
  it.Length = -3;
  it.FileSize = 0x01020304;
  it.Samples = 44100;
  it.Tlong5 = 9;
  it.BitRate = 320;
  it.Channel = 2;
  it.Rating = 5;
  it.Tinte1 = -1;
  it.File = QStringLiteral("/a");
  it.FileType = QStringLiteral("\u6b4c");
  QByteArray rec;
  ModDatabase::PutItemToFile(rec, it);
  EXPECT_EQ(rec, Hex("05"
                     "7c000000"
                     "02000000"
                     "fdffffff"
                     "04030201"
                     "44ac0000"
                     "00000000"
                     "00000000"
                     "00000000"
                     "00000000"
                     "09000000"
                     "4001"
                     "0200"
                     "0500"
                     "ffff"
                     "0000"
                     "0000"
                     "0000"
                     "0000"
                     "0000"
                     "0000"
                     "0000"
                     "0000"
                     "0000"
                     "04002f006100"
                     "02004c6b"
                     "0000"
                     "0000"
                     "0000"
                     "0000"
                     "0000"));
  EXPECT_EQ(rec.size(), ModDatabase::kRecordFixedBytes + 6);
}

TEST(Database, NineByteFileAndRoundTrip) {
  const auto c =
      ParseAll(Hex("0100"
                   "0000"
                   "ffffffff"
                   "ff"));
  ASSERT_EQ(c.Playlists.size(), 1u);
  EXPECT_TRUE(c.Playlists[0].Title.isEmpty());
  EXPECT_TRUE(c.Playlists[0].Items.empty());
  EXPECT_EQ(c.Playlists[0].Playing, -1);

  auto a = Page(QStringLiteral("第一"), {"/m/1.mp3", "/m/2.mp3", "/m/3.mp3"}, 2);
  auto b = Page(QStringLiteral("B"), {"/m/4.mp3"});
  a->List.P_Full_Item(0)->Time = 123.6f;
  a->List.P_Full_Item(1)->Time = 2.5f;  // halves go to the even neighbour
  // The playing song filtered out still stores its full-list position.
  a->List.P_Filter(QStringLiteral("1.mp3"));
  const auto back = ParseAll(ModDatabase::Serialize({a.get(), b.get()}, 1));
  EXPECT_EQ(back.Active, 1);
  ASSERT_EQ(back.Playlists.size(), 2u);
  EXPECT_EQ(back.Playlists[0].Title, QStringLiteral("第一"));
  EXPECT_EQ(back.Playlists[0].Playing, 2);
  ASSERT_EQ(back.Playlists[0].Items.size(), 3u);
  EXPECT_EQ(back.Playlists[0].Items[0]->Time, 124.0f);
  EXPECT_EQ(back.Playlists[0].Items[1]->Time, 2.0f);
  EXPECT_EQ(back.Playlists[0].Items[2]->File, "/m/3.mp3");
  EXPECT_EQ(back.Playlists[1].Items[0]->Title, "4.mp3");
}

TEST(Database, DamagedInput) {
  const QByteArray rec = [] {
    QByteArray r;
    clsItem it;
    it.File = "/x";
    ModDatabase::PutItemToFile(r, it);
    return r;
  }();
  const QByteArray head =
      Hex("0100"
          "0000"
          "ffffffff");
  // Text length prefix of the first text (Title) at record offset 57.
  auto withTitleLength = [&](const char* len) { return QByteArray(rec).replace(57, 2, Hex(len)); };
  struct Case {
    const char* what;
    QByteArray bytes;
    size_t blocks;
    size_t songs;  // of block 0
  } cases[] = {
      {"empty", {}, 0, 0},
      {"one byte", Hex("01"), 0, 0},
      {"no blocks", Hex("0000"), 0, 0},
      {"title cut off",
       Hex("0100"
           "08"),
       0, 0},
      {"title longer than the file",
       Hex("0100"
           "0800"
           "41"),
       0, 0},
      {"record then end", head + rec + Hex("ff"), 1, 1},
      {"length 0x8000", head + rec + withTitleLength("0080") + rec, 1, 1},
      {"length 0xFFFF", head + rec + withTitleLength("ffff") + rec, 1, 1},
      {"empty File ends the block",
       head + rec +
           [&] {
             QByteArray r;
             ModDatabase::PutItemToFile(r, clsItem());
             return r;
           }() +
           rec + Hex("ff"),
       1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = ParseAll(c.bytes);
    ASSERT_EQ(got.Playlists.size(), c.blocks);
    if (c.blocks) {
      EXPECT_EQ(got.Playlists[0].Items.size(), c.songs);
    }
  }

  // An odd byte count: the whole code units are read and the record stays aligned.
  QByteArray odd = head + rec;
  odd.replace(2 + 6 + 57, 2, Hex("0300"));
  odd.insert(2 + 6 + 59, Hex("410042"));
  odd += rec + Hex("ff");
  const auto o = ParseAll(odd);
  ASSERT_EQ(o.Playlists[0].Items.size(), 2u);
  EXPECT_EQ(o.Playlists[0].Items[0]->Title, "A");

  // Sixteen blocks: the first fifteen load.
  QByteArray sixteen = Hex("1000");
  for (int i = 0; i < 16; ++i) sixteen += Hex("0200") + QByteArray(1, char('a' + i)) + Hex("00ffffffffff");
  const auto s = ParseAll(sixteen);
  ASSERT_EQ(s.Playlists.size(), 15u);
  EXPECT_EQ(s.Playlists[14].Title, "o");
}

TEST(Database, EveryCutOfASmallFileLoadsAPrefix) {
  auto a = Page("one", {"/a/1.mp3", "/a/2.mp3"}, 1);
  auto b = Page("two", {"/b/3.mp3"});
  const QByteArray whole = ModDatabase::Serialize({a.get(), b.get()}, 1);
  const QStringList order = {"/a/1.mp3", "/a/2.mp3", "/b/3.mp3"};
  int lastSongs = 0;
  for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    const auto c = ParseAll(whole.left(cut));
    QStringList files;
    for (const auto& pl : c.Playlists)
      for (const auto& it : pl.Items) files << it->File;
    // Never a song that was not stored, never out of order, and never fewer than a shorter cut gave.
    EXPECT_EQ(files, order.mid(0, files.size()));
    EXPECT_GE(files.size(), lastSongs);
    lastSongs = int(files.size());
    for (const auto& pl : c.Playlists) EXPECT_LT(pl.Playing, int(pl.Items.size()));
  }
  EXPECT_EQ(lastSongs, 3);
}

TEST(Database, MissingFilesDroppedAndPlayingKeptOnlyWhenValid) {
  auto a = Page("p", {"/keep/1", "/gone/2", "/keep/3"}, 2);
  auto exists = [](const clsItem& song) { return song.File.startsWith("/keep"); };
  const auto c = ModDatabase::Parse(ModDatabase::Serialize({a.get()}, 0), exists);
  ASSERT_EQ(c.Playlists[0].Items.size(), 2u);
  EXPECT_EQ(c.Playlists[0].Items[1]->File, "/keep/3");
  EXPECT_EQ(c.Playlists[0].Playing, -1);  // position 2 is past the two songs that stayed

  auto b = Page("p", {"/keep/1", "/gone/2", "/keep/3"}, 1);
  EXPECT_EQ(ModDatabase::Parse(ModDatabase::Serialize({b.get()}, 0), exists).Playlists[0].Playing, 1);

  PlaylistPage loaded;
  int starts = 0, finishes = 0;
  loaded.OnPopulationStart = [&] { ++starts; };
  loaded.OnPopulationFinish = [&] { ++finishes; };
  ModDatabase::LoadPlaylist(loaded,
                            ModDatabase::Parse(ModDatabase::Serialize({b.get()}, 0), exists).Playlists[0]);
  EXPECT_EQ(loaded.List.P_Full_Count(), 2);
  EXPECT_EQ(loaded.List.P_Full_IndexOfPlaying(), 1);
  EXPECT_EQ(starts, 1);
  EXPECT_EQ(finishes, 1);
}

TEST(Database, LongTextIsCutAtACharacterBoundary) {
  clsItem it;
  it.File = "/f";
  // 16382 units, then a surrogate pair across the 16383-unit limit.
  it.Title = QString(16382, 'a') + QString::fromUcs4(U"\U0001F3B5") + "tail";
  it.Artist = QString(40000, 'b');
  QByteArray out =
      Hex("0100"
          "0000"
          "ffffffff");
  ModDatabase::PutItemToFile(out, it);
  out += Hex("ff");
  const auto c = ParseAll(out);
  ASSERT_EQ(c.Playlists[0].Items.size(), 1u);
  EXPECT_EQ(c.Playlists[0].Items[0]->Title, QString(16382, 'a'));
  EXPECT_EQ(c.Playlists[0].Items[0]->Artist, QString(16383, 'b'));
  EXPECT_EQ(c.Playlists[0].Items[0]->File, "/f");
}

class DatabaseSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("Database.db");
    oldPage = Page("old", {"/o/1.mp3"});
    QStringList many;
    for (int i = 0; i < 3000; ++i)
      many << QString("/n/%1/a long enough name to make the file big.mp3").arg(i);
    newPage = Page("new", many);
    oldBytes = ModDatabase::Serialize({oldPage.get()}, 0);
    newBytes = ModDatabase::Serialize({newPage.get()}, 0);
    ASSERT_TRUE(ModDatabase::Save(path, {oldPage.get()}, 0));
    ASSERT_EQ(StorageTest::ReadAll(path), oldBytes);
  }
  QTemporaryDir dir;
  QString path;
  std::unique_ptr<PlaylistPage> oldPage, newPage;
  QByteArray oldBytes, newBytes;
};

TEST_F(DatabaseSave, FullDiskKeepsTheOldFile) {
  // A file-size limit makes the writes fail part way, as a full disk does.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(ModDatabase::Save(path, {newPage.get()}, 0) ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed save was reported as a success";
  EXPECT_EQ(StorageTest::ReadAll(path), oldBytes);
  EXPECT_EQ(ModDatabase::Load(path, true).Playlists.at(0).Title, "old");
}

TEST_F(DatabaseSave, KilledAtRandomPointsLeavesOldOrNew) {
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int i = 0;; ++i) ModDatabase::Save(path, {i % 2 ? oldPage.get() : newPage.get()}, 0);
    }
    usleep(std::uniform_int_distribution<int>(0, 20000)(rng));
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const QByteArray now = StorageTest::ReadAll(path);
    ASSERT_TRUE(now == oldBytes || now == newBytes) << "round " << round << ": " << now.size() << " bytes";
  }
}

TEST_F(DatabaseSave, UncreatableFileSavesNothing) {
  EXPECT_FALSE(ModDatabase::Save(dir.filePath("no/such/folder/Database.db"), {newPage.get()}, 0));
  EXPECT_EQ(StorageTest::ReadAll(path), oldBytes);
}

TEST(Database, SnapshotWritesWhatThePagesHeldWhenItWasTaken) {
  auto first = Page("First", {"/m/c.mp3", "/m/a.mp3", "/m/b.mp3"}, 1);
  auto second = Page(QStringLiteral("第二"), {"/m/z.ogg"});
  first->List.P_Full_Item(0)->Artist = "Zed";
  const std::vector<const PlaylistPage*> pages{first.get(), second.get()};
  const QByteArray before = ModDatabase::Serialize(pages, 1);
  const ModDatabase::Contents snapshot = ModDatabase::Snapshot(pages, 1);
  std::mutex records;
  EXPECT_EQ(ModDatabase::Serialize(snapshot), before);
  EXPECT_EQ(ModDatabase::Serialize(snapshot, &records), before);

  // Everything a page can go through while the worker builds the bytes.
  first->Title = "Renamed";
  first->List.QSort1(0, first->List.ListCount() - 1, true);
  first->List.ArrRemove(0);
  first->List.ArrAdd(Song("/m/new.mp3"), 0);
  first->List.PlayingByIndex(0);
  second->ClearFile();
  EXPECT_EQ(ModDatabase::Serialize(snapshot, &records), before);
  // A snapshot of the changed pages writes the same bytes as the pages themselves.
  EXPECT_EQ(ModDatabase::Serialize(ModDatabase::Snapshot(pages, 0)), ModDatabase::Serialize(pages, 0));
  EXPECT_NE(ModDatabase::Serialize(pages, 1), before);
}

// The loader compares each text with the one before it and the full title with the parts, code
// unit against code unit: whatever a record shares with the one before, it reads back as saved,
// a title equal to the made one is made again, and saving again gives the same bytes.
TEST(Database, RecordsReadBackAsSavedWhateverTheyShareWithTheOneBefore) {
  struct Case {
    const char16_t *title, *artist, *album, *track, *year, *full;
  } cases[] = {
      {u"Song", u"Artist", u"Album", u"01", u"2001", nullptr},               // made from the parts
      {u"Song", u"Artist", u"Album", u"01", u"2001", nullptr},               // all as before
      {u"Other", u"Artist", u"Album", u"02", u"2001", u"kept as given"},     // the parts as before
      {u"歌", u"周杰倫", u"Album", u"03", u"", nullptr},                     // non-ASCII, no year
      {u"歌", u"周杰倫", u"Album", u"03", u"", u"周杰倫 - Album - 03.歌!"},  // one unit more
      {u"歌", u"周杰倫", u"Album", u"03", u"", u"周杰倫 - Album - 03.欹"},   // the last unit differs
      {u"Songs", u"Artist", u"", u"", u"", u"Artist - Song"},                // shorter than made
      {u"", u"", u"", u"", u"", u"Only a full title"},
  };
  PlaylistPage page;
  std::vector<QString> full;
  for (const Case& c : cases) {
    auto it = std::make_shared<clsItem>();
    it->File = QStringLiteral("/music/a/") + QString::fromUtf16(c.title) + QStringLiteral(".mp3");
    it->Title = QString::fromUtf16(c.title);
    it->Artist = QString::fromUtf16(c.artist);
    it->Album = QString::fromUtf16(c.album);
    it->Track = QString::fromUtf16(c.track);
    it->Year = QString::fromUtf16(c.year);
    full.push_back(c.full ? QString::fromUtf16(c.full)
                          : clsItem::MakeFullTitle(it->Artist, it->Album, it->Year, it->Track, it->Title));
    it->FullTitle = full.back();
    it->Genre = QString(QChar(0xD800)) + QStringLiteral("lone");  // kept as UTF-16
    page.List.ArrAdd(it);
  }
  const QByteArray bytes = ModDatabase::Serialize({&page}, 0);
  const auto back = ParseAll(bytes);
  ASSERT_EQ(back.Playlists.size(), 1u);
  const auto& items = back.Playlists[0].Items;
  ASSERT_EQ(items.size(), std::size(cases));
  for (size_t i = 0; i < items.size(); ++i) {
    const clsItem& it = *items[i];
    const Case& c = cases[i];
    EXPECT_EQ(it.Title.toString(), QString::fromUtf16(c.title)) << i;
    EXPECT_EQ(it.Artist.toString(), QString::fromUtf16(c.artist)) << i;
    EXPECT_EQ(it.Year.toString(), QString::fromUtf16(c.year)) << i;
    EXPECT_EQ(it.FullTitle.toString(), full[i]) << i;
    EXPECT_EQ(it.FullTitle.IsMade(), c.full == nullptr) << i;
    EXPECT_EQ(it.Genre.toString(), QString(QChar(0xD800)) + QStringLiteral("lone")) << i;
    if (i > 0 && QString::fromUtf16(c.artist) == QString::fromUtf16(cases[i - 1].artist)) {
      EXPECT_TRUE(it.Artist.SameHandle(items[i - 1]->Artist)) << i;
    }
  }
  PlaylistPage again;
  for (const ItemPtr& it : items) again.List.ArrAdd(it);
  EXPECT_EQ(ModDatabase::Serialize({&again}, 0), bytes);
}

// Songs of a few albums standing interleaved, the way a list sorted by title holds them: an
// artist, album or title met a few records back shares its block too, both through the parser
// and through the load on worker threads, and the records still read back and save as they were.
TEST(Database, TextsMetAFewRecordsBackAreHeldOnce) {
  const QString artists[] = {QStringLiteral("The Quiet Rooms"), QStringLiteral("Marta Keller"),
                             QStringLiteral("Lin Yu-ting"), QStringLiteral("周杰倫 and friends")};
  const QString albums[] = {QStringLiteral("Harbour Lights"), QStringLiteral("城市的雨"),
                            QStringLiteral("Small Hours")};
  constexpr int kSongs = 3000;
  PlaylistPage page;
  for (int i = 0; i < kSongs; ++i) {
    auto it = std::make_shared<clsItem>();
    it->File = QStringLiteral("/music/%1 - song.mp3").arg(i);
    it->Artist = artists[i % 4];
    it->Album = albums[i % 3];
    it->Title = QStringLiteral("Title number %1").arg(i % 5);
    page.List.ArrAdd(it);
  }
  const QByteArray bytes = ModDatabase::Serialize({&page}, 0);
  QTemporaryDir dir;
  const QString path = dir.filePath("Database.db");
  ASSERT_TRUE(StorageTest::WriteFile(path, bytes));
  struct Way {
    const char* name;
    ModDatabase::Contents contents;
  } ways[] = {{"parse", ParseAll(bytes)}, {"load", ModDatabase::Load(path, true)}};
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    ASSERT_EQ(way.contents.Playlists.size(), 1u);
    const auto& items = way.contents.Playlists[0].Items;
    ASSERT_EQ(items.size(), size_t(kSongs));
    std::set<std::uint64_t> artistBlocks, albumBlocks, titleBlocks;
    for (int i = 0; i < kSongs; ++i) {
      const clsItem& it = *items[size_t(i)];
      ASSERT_EQ(it.Artist.toString(), artists[i % 4]) << i;
      ASSERT_EQ(it.Album.toString(), albums[i % 3]) << i;
      artistBlocks.insert(it.Artist.Handle());
      albumBlocks.insert(it.Album.Handle());
      titleBlocks.insert(it.Title.Handle());
    }
    // A few blocks for each distinct text (the load starts afresh every thousand songs or so),
    // where each song held its own before.
    EXPECT_LE(artistBlocks.size(), 4u * 3);
    EXPECT_LE(albumBlocks.size(), 3u * 3);
    EXPECT_LE(titleBlocks.size(), 5u * 3);
    PlaylistPage again;
    for (const ItemPtr& it : items) again.List.ArrAdd(it);
    EXPECT_EQ(ModDatabase::Serialize({&again}, 0), bytes);
  }
}
