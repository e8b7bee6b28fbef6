#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "StorageTestUtil.h"
#include "storage/ModFileFind.h"
#include "storage/ModPlaylistImport.h"
#include "storage/ModTextFile.h"
#include "storage/PlaylistPage.h"

namespace {

QStringList Files(const PlaylistPage& page) {
  QStringList out;
  for (int i = 0; i < page.List.P_Full_Count(); ++i) out << page.List.P_Full_Item(i)->File;
  return out;
}

}  // namespace

TEST(ReadTextLines, EncodingAndSeparators) {
  const QString zh = QStringLiteral("歌");
  struct Case {
    const char* what;
    QByteArray bytes;
    QStringList lines;
  } cases[] = {
      {"UTF-8 mark, LF", QByteArray("\xEF\xBB\xBF") + zh.toUtf8() + "\na\r", {zh, "a\r"}},
      {"ANSI CR LF", QByteArray("a\r\nb\r\n"), {"a", "b", ""}},
      {"CP950 without mark", QByteArray("\xBA\x71\nx"), {zh, "x"}},
      {"UTF-8 without mark", zh.toUtf8() + "\n\nz", {zh, "", "z"}},
      {"UTF-16 LE",
       QByteArray("\xFF\xFE") + QByteArray("a\0\r\0\n\0", 6) + QByteArray("\x4C\x6B", 2),
       {"a", zh}},
      {"UTF-16 BE",
       QByteArray("\xFE\xFF") + QByteArray("\0a\0\r\0\n", 6) + QByteArray("\x6B\x4C", 2),
       {"a", zh}},
      {"UTF-16 bare LF splits as the other forms do",
       QByteArray("\xFF\xFE"
                  "a\0\n\0b\0",
                  8),
       {"a", "b"}},
      {"CR alone is one line", QByteArray("a\rb"), {"a\rb"}},
      {"mark alone", QByteArray("\xEF\xBB\xBF"), {""}},
      {"nothing", QByteArray(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ModTextFile::SplitTextLines(c.bytes), c.lines);
  }
  EXPECT_TRUE(ModTextFile::ReadTextLines("/nonexistent/list.m3u").isEmpty());
}

TEST(PlaylistImport, LineRules) {
  using ModPlaylistImport::ClassifyLine;
  using ModPlaylistImport::Entry;
  auto noFolder = [](const QString&) { return false; };
  struct Case {
    const char* line;
    Entry::Kind kind;
    const char* path;
  } cases[] = {
      {"#EXTM3U", Entry::Skip, ""},
      {"a.mp3\n#EXTINF:1,x", Entry::Skip, ""},  // pattern tests are multi-line
      {"   ", Entry::Skip, ""},
      {"http://example.com/stream", Entry::Skip, ""},
      {"www.example.com", Entry::Skip, ""},
      {"192.168.0.1:8000", Entry::Skip, ""},
      {"song.ogg", Entry::Skip, ""},  // looks like a host name
      {"  Music\\song.mp3 ", Entry::File, "/lists/Music/song.mp3"},
      {"my song.ogg", Entry::File, "/lists/my song.ogg"},
      {"C:\\a.mp3", Entry::File, "C:\\a.mp3"},
      {"/abs/b.mp3", Entry::File, "/abs/b.mp3"},
      {"..\\b.mp3", Entry::File, "/lists/../b.mp3"},
      {"c:\\a.mp3", Entry::File, "c:\\a.mp3"},
      {"1:\\a.mp3", Entry::File, "/lists/1:/a.mp3"},
      {"\u017f:\\a.mp3", Entry::File, "\u017f:\\a.mp3"},  // the long s folds to s
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const Entry e = ClassifyLine(c.line, "/lists/", noFolder);
    EXPECT_EQ(e.kind, c.kind);
    if (c.kind != Entry::Skip) {
      EXPECT_EQ(e.path, c.path);
    }
  }
  const QString longLine(100000, QChar(u'\u6b4c'));
  EXPECT_EQ(ClassifyLine(longLine, "/lists/", noFolder).path, "/lists/" + longLine);

  // A relative folder line names a folder of the program's folder, whatever the working folder.
  auto progMusic = [](const QString& p) { return p == "/prog/music" || p == "/prog/a/b"; };
  for (const auto& [line, want] : {std::pair{"music", "/prog/music"}, std::pair{"a\\b", "/prog/a/b"}}) {
    const Entry e = ClassifyLine(line, "/lists/", progMusic, {}, "/prog");
    EXPECT_EQ(e.kind, Entry::Folder) << line;
    EXPECT_EQ(e.path, want) << line;
  }
}

class PlaylistFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    StorageTest::UseBuiltInFormats();
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
  }
  QString Write(const QString& name, const QByteArray& bytes) {
    const QString p = root + "/" + name;
    EXPECT_TRUE(StorageTest::WriteFile(p, bytes));
    return p;
  }
  QTemporaryDir dir;
  QString root;
  PlaylistPage page;
};

TEST_F(PlaylistFiles, M3uWithCommentsFolderAndExtensionCase) {
  Write("songs/a.mp3", "x");
  Write("songs/sub/b.ogg", "x");
  Write("songs/readme.txt", "x");
  const QString list = Write("LIST.M3U8", "#EXTM3U\r\n#EXTINF:215,Artist - Title\r\nMusic\\song.mp3\r\n" +
                                              (root + "/songs").toUtf8() + "\r\n");
  page.AddPlayList(list);
  EXPECT_EQ(Files(page),
            QStringList({root + "/Music/song.mp3", root + "/songs/a.mp3", root + "/songs/sub/b.ogg"}));
}

TEST_F(PlaylistFiles, NamesBesideTheListAreNeverWebAddresses) {
  for (const char* f :
       {"interlude.flac", "bonus.ogg", "track.opus", "song.wav", "Live.2001/x.mp3", "ab.cd/y.ogg"})
    Write(f, "x");
  // Lines shaped like host names: those that name something beside the list are songs or folders,
  // the others stay web addresses.
  const QString list = Write("list.m3u",
                             "interlude.flac\nbonus.ogg\ntrack.opus\n song.wav \nLive.2001\nab.cd\n"
                             "www.example.com\nother.ogg\nexample.com/bonus.ogg\n");
  page.AddPlayList(list);
  EXPECT_EQ(Files(page), QStringList({root + "/interlude.flac", root + "/bonus.ogg", root + "/track.opus",
                                      root + "/song.wav", root + "/Live.2001/x.mp3", root + "/ab.cd/y.ogg"}));
}

TEST_F(PlaylistFiles, PlsCounts) {
  struct Case {
    const char* count;
    QStringList files;
  } cases[] = {
      {"3", {"/one.mp3", "/three.mp3"}},
      {"0", {}},
      {"-1", {}},
      {"text", {}},
      {"", {}},
      {"2147483647", {"/one.mp3", "/three.mp3"}},
      {"2.6", {"/one.mp3", "/three.mp3"}},  // rounded, not cut: three entries
      {"0.6", {"/one.mp3"}},
      {"2.5", {"/one.mp3"}},  // halves to even
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const QString pls =
        Write(QString("l%1.pls").arg(n++),
              QByteArray("[playlist]\nNumberOfEntries=") + c.count + "\nFile1=/one.mp3\nFile3=/three.mp3\n");
    PlaylistPage p;
    p.AddPlayList(pls);
    EXPECT_EQ(Files(p), c.files);
  }
}

TEST_F(PlaylistFiles, PlsTakesTheFileKeysItHoldsInNumberOrder) {
  const QByteArray keys =
      "File3=/three.mp3\nfile1=/one.mp3\nFile1=/repeat.mp3\nFile01=/padded.mp3\nFile0=/zero.mp3\n"
      "File200000=/far.mp3\nFileX=/x.mp3\nTitle2=/title.mp3\n[other]\nFile2=/elsewhere.mp3\n";
  struct Case {
    const char* count;
    QStringList entries;
  } cases[] = {
      {"2147483647", {"/one.mp3", "/three.mp3", "/far.mp3"}},
      {"200000", {"/one.mp3", "/three.mp3", "/far.mp3"}},
      {"199999", {"/one.mp3", "/three.mp3"}},
      {"2", {"/one.mp3"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    const QString pls = Write(QString("k%1.pls").arg(n++),
                              QByteArray("[playlist]\nNumberOfEntries=") + c.count + "\n" + keys);
    EXPECT_EQ(ModPlaylistImport::ReadPlsEntries(pls), c.entries);
  }
  // A UTF-16 list with its mark, as some players write them.
  const QString text = QStringLiteral("[playlist]\r\nNumberOfEntries=1\r\nFile1=歌.mp3\r\n");
  QByteArray utf16("\xFF\xFE");
  utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  page.AddPlayList(Write("wide.pls", utf16));
  EXPECT_EQ(Files(page), QStringList({root + QStringLiteral("/歌.mp3")}));
}

TEST_F(PlaylistFiles, OtherExtensionsAndMissingFilesImportNothing) {
  page.AddPlayList(Write("list.txt", "/a.mp3\n"));
  page.AddPlayList(root + "/missing.m3u");
  page.AddPlayList(Write("empty.m3u", ""));
  EXPECT_EQ(page.List.P_Full_Count(), 0);
}
