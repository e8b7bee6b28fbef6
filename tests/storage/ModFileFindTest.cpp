#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "StorageTestUtil.h"
#include "storage/ModFileFind.h"

using namespace ModFileFind;

TEST(PathFunctions, SplitAndJoin) {
  struct Case {
    QString in, backslash, folder, name, bare, ext;
  } cases[] = {
      {"/music/a/song.mp3", "/music/a/song.mp3/", "/music/a/", "song.mp3", "song", "mp3"},
      {"/song.ogg", "/song.ogg/", "/", "song.ogg", "song", "ogg"},
      {"/music/", "/music/", "/music/", "", "", "/music/"},  // only the trailing "/" is a folder's end
      {"README", "README/", "", "README", "README", "README"},
      {"", "/", "", "", "", ""},
      {"a.b/c.tar.gz", "a.b/c.tar.gz/", "a.b/", "c.tar.gz", "c.tar", "gz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.toStdString());
    EXPECT_EQ(AddBackslash(c.in), c.backslash);
    EXPECT_EQ(FolderOf(c.in), c.folder);
    EXPECT_EQ(FileNameOf(c.in), c.name);
    EXPECT_EQ(FileNameOf(c.in, true), c.bare);
    EXPECT_EQ(ExtensionOf(c.in), c.ext);
  }
  EXPECT_EQ(CombinePath("/music", "a.mp3"), "/music/a.mp3");
  EXPECT_EQ(CombinePath("/music/", "a.mp3"), "/music/a.mp3");
  EXPECT_EQ(CombinePath("/music", "/abs/a.mp3"), "/abs/a.mp3");
}

TEST(RegexMatch, WholeTextAndCase) {
  struct Case {
    const char* text;
    const char* pattern;
    int mode;
    bool match;
  } cases[] = {
      {"Song.MP3", ".*\\.(mp2|mp3|ogg|wav)", 1, true},
      {"Song.MP3", ".*\\.(mp2|mp3|ogg|wav)", 0, false},
      {"song.mp3.txt", ".*\\.(mp3)", 1, false},  // whole text, not a part of it
      {"xsong.mp3", "song\\.mp3", 1, false},
      {"anything", "([unclosed", 1, false},  // invalid pattern
      {"#EXTINF:1,x", "#.*", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RegexMatch(c.text, c.pattern, c.mode), c.match);
  }
}

class FindFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    for (const char* f : {"top.mp3", "A/a1.mp3", "A/a2.MP3", "B/b1.ogg", "A/AA/deep.wav", "B/BB/deeper.mp3",
                          "B/notes.txt", "x.mp3/inside.mp3"})
      ASSERT_TRUE(StorageTest::WriteFile(root + "/" + f, "x"));
  }
  QTemporaryDir dir;
  QString root;
};

TEST_F(FindFilesTest, BreadthFirstAndWholeNameCaseIgnored) {
  const FindResult r = FindFiles(root, ".*\\.(mp3|ogg|wav)", true);
  // Order within one folder is the system's listing order, so compare per level.
  ASSERT_EQ(r.FoundFiles.size(), 7);
  EXPECT_EQ(r.FoundFiles[0], root + "/top.mp3");
  QStringList level1 = r.FoundFiles.mid(1, 4), level2 = r.FoundFiles.mid(5);
  const QStringList expected1 = {root + "/A/a1.mp3", root + "/A/a2.MP3", root + "/B/b1.ogg",
                                 root + "/x.mp3/inside.mp3"};
  const QStringList expected2 = {root + "/A/AA/deep.wav", root + "/B/BB/deeper.mp3"};
  for (const QString& f : expected1) EXPECT_TRUE(level1.contains(f)) << f.toStdString();
  for (const QString& f : expected2) EXPECT_TRUE(level2.contains(f)) << f.toStdString();
  // A folder's files stay together and the folders keep the order in which they were met.
  EXPECT_EQ(r.FoundFolders[0], root);
  const int a = r.FoundFolders.indexOf(root + "/A"), b = r.FoundFolders.indexOf(root + "/B");
  const int first = r.FoundFiles.indexOf(root + "/A/a1.mp3"),
            bfile = r.FoundFiles.indexOf(root + "/B/b1.ogg");
  EXPECT_EQ(a < b, first < bfile);
  EXPECT_FALSE(r.FoundFiles.contains(root + "/x.mp3"));  // a folder is never a match
  EXPECT_EQ(r.FoundFolders.size(), 6);
}

TEST_F(FindFilesTest, FlatSearchEmptyPatternAndBadInput) {
  const FindResult flat = FindFilesInFolder(root + "/A/", "");
  QStringList files = flat.FoundFiles;
  files.sort();
  EXPECT_EQ(files, QStringList({root + "/A/a1.mp3", root + "/A/a2.MP3"}));
  EXPECT_EQ(FindFilesInFolder(root + "/A", "").FoundFiles.size(), 2);
  // An invalid pattern matches no file, but the walk still meets every folder.
  const FindResult invalid = FindFiles(root, "([", true);
  EXPECT_TRUE(invalid.FoundFiles.isEmpty());
  EXPECT_EQ(invalid.FoundFolders.size(), 6);
  EXPECT_TRUE(FindFiles(root + "/missing", "", true).FoundFiles.isEmpty());
}

TEST(FindFiles, EventsEveryTenthFolderAndFolderBound) {
  QTemporaryDir dir;
  // A chain of 25 nested folders: folders 10 and 20 of the walk let events through.
  QString p = dir.path();
  for (int i = 0; i < 25; ++i) p += "/d";
  ASSERT_TRUE(QDir().mkpath(p));
  int calls = 0;
  SetEventPump([&] { ++calls; });
  const FindResult r = FindFiles(dir.path(), "", true);
  SetEventPump({});
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(r.FoundFolders.size(), 26);
}

TEST(FindFiles, EachFolderListedInNameOrder) {
  QTemporaryDir dir;
  const QString root = dir.path();
  // Expected order within one folder; files and folders follow the same rule. Case is ignored
  // (upper-case forms compared, so "_" comes after the letters), equal forms go by code unit,
  // and digits are characters, not numbers.
  const QStringList files = {"10.mp3", "9.mp3", "A.mp3", "a.mp3", "b.mp3", "Zz.mp3", "_x.mp3", "é.mp3"};
  const QStringList folders = {"01 Disc", "2 Disc", "Bonus", "bonus", "disc"};
  for (const QString& f : files) ASSERT_TRUE(StorageTest::WriteFile(root + "/" + f, "x"));
  for (const QString& f : folders) ASSERT_TRUE(StorageTest::WriteFile(root + "/" + f + "/y.mp3", "x"));
  ASSERT_TRUE(StorageTest::WriteFile(root + "/Bonus/X.mp3", "x"));

  const FindResult r = FindFiles(root, "", true);
  QStringList expectedFiles, expectedFolders = {root};
  for (const QString& f : files) expectedFiles << root + "/" + f;
  for (const QString& f : folders) {
    expectedFolders << root + "/" + f;
    expectedFiles << root + "/" + f + "/y.mp3";
    if (f == "Bonus") expectedFiles.insert(expectedFiles.size() - 1, root + "/Bonus/X.mp3");
  }
  EXPECT_EQ(r.FoundFiles, expectedFiles);
  EXPECT_EQ(r.FoundFolders, expectedFolders);
  // The one-folder search (the picture search's) lists in the same order.
  EXPECT_EQ(FindFilesInFolder(root + "/", ".*\\.mp3").FoundFiles, expectedFiles.mid(0, files.size()));
}

TEST(FindFiles, EveryRealFolderWalkedOnce) {
  QTemporaryDir dir;
  const QString root = dir.path();
  ASSERT_TRUE(StorageTest::WriteFile(root + "/a/song.mp3", "x"));
  // Links back up the tree, to the folder itself, and a second way into a folder already met.
  ASSERT_TRUE(QFile::link(root, root + "/a/up"));
  ASSERT_TRUE(QFile::link(root + "/a", root + "/a/self"));
  ASSERT_TRUE(QFile::link(root + "/a", root + "/b"));
  // A link to a folder outside the tree is walked once, under its link name.
  QTemporaryDir outside;
  ASSERT_TRUE(StorageTest::WriteFile(outside.path() + "/far.mp3", "x"));
  ASSERT_TRUE(QFile::link(outside.path(), root + "/c"));
  ASSERT_TRUE(QFile::link(outside.path(), root + "/a/c2"));

  const FindResult r = FindFiles(root, ".*\\.mp3", true);
  EXPECT_EQ(r.FoundFiles, QStringList({root + "/a/song.mp3", root + "/c/far.mp3"}));
  EXPECT_EQ(r.FoundFolders, QStringList({root, root + "/a", root + "/c"}));
}

TEST(FindFiles, HiddenNamesBrokenLinksAndSpecialFilesAreFiles) {
  QTemporaryDir dir;
  const QString root = dir.path();
  ASSERT_TRUE(StorageTest::WriteFile(root + "/.hidden.mp3", "x"));
  ASSERT_TRUE(QFile::link(root + "/gone.mp3", root + "/dead.mp3"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(root + "/pipe.mp3").constData(), 0600), 0);
  ASSERT_TRUE(QDir(root).mkdir("sub"));
  ASSERT_TRUE(QFile::link(root + "/sub", root + "/linked.mp3"));  // a folder, though named as a song
  const FindResult r = FindFiles(root, ".*\\.mp3", true);
  EXPECT_EQ(r.FoundFiles, QStringList({root + "/.hidden.mp3", root + "/dead.mp3", root + "/pipe.mp3"}));
  // The folder is met first under the link's name, and only once.
  EXPECT_EQ(r.FoundFolders, QStringList({root, root + "/linked.mp3"}));
}

// The extensions a flat search is promised pass over other names unread; the result is the
// pattern's own, names beyond plain ASCII and names with a line break in them included.
TEST(FindFiles, PromisedExtensionsChangeNothingFound) {
  QTemporaryDir dir;
  const QString root = dir.path();
  for (const QString& f : {QStringLiteral("a.JPG"), QStringLiteral("b.jpg.txt"), QStringLiteral("c.png"),
                           QStringLiteral("d"), QStringLiteral("e.jpeg"), QStringLiteral("é cover.jpg"),
                           QStringLiteral("line.jpg\nbreak.txt"), QStringLiteral("cover.gif")})
    ASSERT_TRUE(StorageTest::WriteFile(root + "/" + f, "x"));
  ASSERT_TRUE(QDir(root).mkdir("folder.jpg"));
  const struct {
    const char* pattern;
    QStringList extensions;
    int found;
  } cases[] = {
      {".*\\.(jpg|png)", {"jpg", "png"}, 4},
      {".*cover.*\\.(jpg|gif)", {"JPG", "gif"}, 2},
      {".*\\.jpeg", {"jpeg"}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    const FindResult plain = FindFilesInFolder(root, c.pattern);
    const FindResult promised = FindFilesInFolder(root, c.pattern, c.extensions);
    EXPECT_EQ(promised.FoundFiles, plain.FoundFiles);
    EXPECT_EQ(promised.FoundFolders, plain.FoundFolders);
    EXPECT_EQ(promised.FoundFiles.size(), c.found);
  }
}

TEST(FindFiles, KernelFileSystemsAreNotWalkedAndTheCallerEndsTheWalk) {
  QTemporaryDir dir;
  const QString root = dir.path();
  for (const char* f : {"a/1.mp3", "a/2.mp3", "b/3.mp3", "c/4.mp3"})
    ASSERT_TRUE(StorageTest::WriteFile(root + "/" + f, "x"));
  // A link into /proc leads round the whole tree (proc/self/root is /), once for every process.
  ASSERT_TRUE(QFile::link("/proc", root + "/proc"));
  const FindResult all = FindFiles(root, ".*\\.mp3", true);
  EXPECT_EQ(all.FoundFiles.size(), 4);
  EXPECT_FALSE(all.FoundFolders.contains(root + "/proc/self")) << "went into /proc";
  // Started there, its own entries only.
  const FindResult self = FindFiles("/proc/self/", "", true);
  EXPECT_EQ(self.FoundFolders, QStringList{"/proc/self/"});
  EXPECT_TRUE(self.FoundFiles.contains("/proc/self/status"));

  // Asked after each folder: the walk ends at the first "enough".
  QList<qsizetype> seen;
  const FindResult two = FindFiles(root, ".*\\.mp3", true, [&](const FindResult& r) {
    seen << r.FoundFiles.size();
    return r.FoundFiles.size() >= 2;
  });
  EXPECT_EQ(two.FoundFiles, (QStringList{root + "/a/1.mp3", root + "/a/2.mp3"}));
  EXPECT_EQ(seen, (QList<qsizetype>{0, 2}));
}
