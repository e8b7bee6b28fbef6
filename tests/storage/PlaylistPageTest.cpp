#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "StorageTestUtil.h"
#include "storage/PlaylistPage.h"

namespace {

ItemPtr Entry(const QString& file, float time = 0, const QString& full = {}, bool cue = false) {
  auto it = std::make_shared<clsItem>();
  it->File = file;
  it->Time = time;
  it->FullTitle = full;
  it->Cue = cue;
  return it;
}

QByteArray Export(const std::vector<ItemPtr>& items, const QString& folder) {
  clsListView list;
  for (const auto& it : items) list.ArrAdd(it);
  return PlaylistPage::ExportBytes(list, folder);
}

QStringList Files(const PlaylistPage& page) {
  QStringList out;
  for (int i = 0; i < page.List.P_Full_Count(); ++i) out << page.List.P_Full_Item(i)->File;
  return out;
}

}  // namespace

TEST(Export, ExactBytes) {
  const QByteArray mark("\xEF\xBB\xBF");
  struct Case {
    const char* what;
    std::vector<ItemPtr> items;
    QString folder;
    QByteArray bytes;
  } cases[] = {
      {"relative to the list's folder",
       {Entry("/Music/a.mp3", 37044000, "A - B (2001) 01.T")},
       "/Music/",
       mark + "#EXTM3U\r\n#EXTINF:210,A - B (2001) 01.T\r\na.mp3"},
      {"another folder keeps the path",
       {Entry("/Music/a.mp3", 37044000, "A - B (2001) 01.T")},
       "/Lists/",
       mark + "#EXTM3U\r\n#EXTINF:210,A - B (2001) 01.T\r\n/Music/a.mp3"},
      {"prefix respects letter case",
       {Entry("/music/b.mp3")},
       "/Music/",
       mark + "#EXTM3U\r\n#EXTINF:0,\r\n/music/b.mp3"},
      {"halves to even",
       {Entry("/m/a", 441000, "x"), Entry("/m/b", 617400, "y")},
       "/m/",
       mark + "#EXTM3U\r\n#EXTINF:2,x\r\na\r\n#EXTINF:4,y\r\nb"},
      {"one entry per cue image",
       {Entry("/m/cd.flac", 0, "one", true), Entry("/m/cd.flac", 0, "two", true),
        Entry("/m/cd.flac", 0, "whole")},
       "/m/",
       mark + "#EXTM3U\r\n#EXTINF:0,one\r\ncd.flac"},
      {"ordinary entry before the tracks",
       {Entry("/m/cd.flac", 0, "whole"), Entry("/m/cd.flac", 0, "one", true),
        Entry("/m/cd.flac", 0, "two", true)},
       "/m/",
       mark + "#EXTM3U\r\n#EXTINF:0,whole\r\ncd.flac\r\n#EXTINF:0,one\r\ncd.flac"},
      {"repeats of ordinary files stay",
       {Entry("/m/a", 0, QStringLiteral("歌")), Entry("/m/a", 0, QStringLiteral("歌"))},
       "/m/",
       mark + QStringLiteral("#EXTM3U\r\n#EXTINF:0,歌\r\na\r\n#EXTINF:0,歌\r\na").toUtf8()},
      {"a path with a line break is left out",
       {Entry("/m/a\nb.mp3", 0, "x"), Entry("/m/c\r.mp3", 0, "y"), Entry("/m/d.mp3", 0, "z")},
       "/m/",
       mark + "#EXTM3U\r\n#EXTINF:0,z\r\nd.mp3"},
      {"a title's line breaks become spaces",
       {Entry("/m/a.mp3", 0, "one\r\ntwo\n/m/x.mp3")},
       "/m/",
       mark + "#EXTM3U\r\n#EXTINF:0,one two /m/x.mp3\r\na.mp3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Export(c.items, c.folder), c.bytes);
  }
}

TEST(Export, WritesTheFullListAndNothingWhenEmpty) {
  QTemporaryDir dir;
  PlaylistPage page;
  const QString target = dir.filePath("list.m3u8");
  EXPECT_FALSE(page.SaveList(target, dir.path() + "/"));
  EXPECT_FALSE(QFile::exists(target));
  page.List.ArrAdd(Entry(dir.filePath("a.mp3")));
  page.List.ArrAdd(Entry(dir.filePath("b.mp3")));
  page.List.P_Filter("a.mp3");  // the view is not what is exported
  EXPECT_TRUE(page.SaveList(target, dir.path() + "/"));
  EXPECT_EQ(StorageTest::ReadAll(target),
            "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:0,\r\na.mp3\r\n#EXTINF:0,\r\nb.mp3");
  EXPECT_FALSE(page.SaveList(dir.filePath("no/such/list.m3u8"), dir.path() + "/"));
}

class Adding : public ::testing::Test {
 protected:
  void SetUp() override {
    StorageTest::UseBuiltInFormats();
    ASSERT_TRUE(dir.isValid());
    root = dir.path();
    for (const char* f : {"top.mp3", "A/a.wav", "B/b.OGG", "A/AA/deep.mp2", "x.mp3/in.mp3", "readme.txt",
                          "list.m3u", "sheet.cue"})
      ASSERT_TRUE(StorageTest::WriteFile(root + "/" + f, f == QLatin1String("list.m3u") ? "A/a.wav\n" : "x"));
    page.OnPopulationStart = [this] { log << "start"; };
    page.OnPopulationFinish = [this] { log << "finish"; };
    page.OnEmptySearch = [this] { log << "search"; };
  }
  QTemporaryDir dir;
  QString root;
  PlaylistPage page;
  QStringList log;
};

TEST_F(Adding, FolderIsBreadthFirstInOneBracket) {
  page.AddMediaFolder(root);
  const QStringList files = Files(page);
  ASSERT_EQ(files.size(), 5);
  EXPECT_EQ(files[0], root + "/top.mp3");
  EXPECT_EQ(files[4], root + "/A/AA/deep.mp2");
  EXPECT_TRUE(files.contains(root + "/x.mp3/in.mp3"));
  EXPECT_FALSE(files.contains(root + "/x.mp3"));
  EXPECT_EQ(log, QStringList({"search", "start", "finish"}));
  for (int i = 0; i < page.List.P_Full_Count(); ++i) EXPECT_FALSE(page.List.P_Full_Item(i)->Tag);

  log.clear();
  page.AddMediaFolder(root + "/A/AA/empty-does-not-exist");
  EXPECT_TRUE(log.isEmpty());  // nothing found: the search box stays as it is
}

TEST_F(Adding, DroppedAndPickedFiles) {
  struct Case {
    const char* what;
    QStringList paths;
    bool picked;
    QStringList files;
  } cases[] = {
      {"a folder and a text file",
       {root + "/A", root + "/readme.txt"},
       false,
       {root + "/A/a.wav", root + "/A/AA/deep.mp2"}},
      {"a playlist first imports it alone",
       {root + "/list.m3u", root + "/top.mp3"},
       false,
       {root + "/A/a.wav"}},
      {"a playlist later is ignored", {root + "/top.mp3", root + "/list.m3u"}, false, {root + "/top.mp3"}},
      {"unsupported files only", {root + "/readme.txt"}, false, {}},
      {"picked: every chosen file, playlists imported",
       {root + "/readme.txt", root + "/list.m3u", root + "/top.mp3"},
       true,
       {root + "/readme.txt", root + "/A/a.wav", root + "/top.mp3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlaylistPage p;
    if (c.picked)
      p.AddMediaFiles(c.paths);
    else
      p.FilesDropped(c.paths);
    EXPECT_EQ(Files(p), c.files);
  }
}

TEST_F(Adding, AddingEndsTheSearchFirst) {
  PlaylistPage p;  // no window: the page clears its own filter
  p.AddFile("/m/one.mp3");
  p.List.P_Filter("zzz");
  p.FilesDropped({root + "/top.mp3"});
  EXPECT_TRUE(p.List.P_Filtered().isEmpty());
  EXPECT_EQ(Files(p), QStringList({"/m/one.mp3", root + "/top.mp3"}));
}

TEST(ClearFile, MovesEveryRowToTheHiddenPage) {
  PlaylistPage page, hidden;
  hidden.Id = -1;
  QStringList log;
  page.OnPopulationStart = [&] { log << "page start"; };
  page.OnPopulationFinish = [&] { log << "page finish"; };
  hidden.OnPopulationStart = [&] { log << "hidden start"; };
  hidden.OnPopulationFinish = [&] { log << "hidden finish"; };
  for (const char* f : {"/a", "/b", "/c"}) page.AddFile(f);
  page.List.PlayingByIndex(1);
  page.ClearFile(&hidden);
  EXPECT_EQ(page.List.P_Full_Count(), 0);
  EXPECT_EQ(Files(hidden), QStringList({"/a", "/b", "/c"}));
  // The target's bracket encloses the source's, which ends first.
  EXPECT_EQ(log, QStringList({"hidden start", "page start", "page finish", "hidden finish"}));
  // The page no longer marks the song: a record added later (which may get the freed key) is
  // not shown as playing.
  EXPECT_EQ(page.List.Playing(), -1);
  page.AddFile("/d");
  EXPECT_EQ(page.List.IndexOfPlaying(), -1);
  hidden.ClearFile(&hidden);  // the hidden page itself removes them
  EXPECT_EQ(hidden.List.P_Full_Count(), 0);
}
