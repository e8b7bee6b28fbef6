#include <gtest/gtest.h>

#include <QStringList>

#include "model/IListControl.h"
#include "model/clsListView.h"

namespace {

// Records what the model asks of its list window.
class FakeControl : public IListControl {
 public:
  void Add(int index) override { log << QString("add %1").arg(index), ++rows; }
  void Remove(int index) override { log << QString("remove %1").arg(index), --rows; }
  void RedrawItem(int index) override { log << QString("redraw %1").arg(index); }
  void SetCount(int count, bool noInvalidateAll) override {
    log << QString("count %1 %2").arg(count).arg(noInvalidateAll);
    rows = count;
  }
  int GetFocusedItem() const override { return focused; }
  void SelectOnlyItem(int index) override { log << QString("select %1").arg(index), focused = index; }
  void UpdateItem(int index) override { log << QString("update %1").arg(index); }
  void Filtered(bool filter) override { log << QString("filtered %1").arg(filter); }

  QStringList log;
  int rows = 0;
  int focused = -1;
};

ItemPtr Song(const char* title, const char* artist = "", const char* album = "", const char* track = "",
             float time = 0, const char* file = "") {
  auto item = std::make_shared<clsItem>();
  item->Title = title;
  item->Artist = artist;
  item->Album = album;
  item->Track = track;
  item->Time = time;
  item->File = file;
  return item;
}

QString ViewTitles(const clsListView& v) {
  QStringList s;
  for (int i = 0; i < v.ListCount(); ++i) s << v.ArrItem(i)->Title;
  return s.join(',');
}

class ListModel : public ::testing::Test {
 protected:
  void SetUp() override { list.SetControl(&control); }
  FakeControl control;
  clsListView list;
};

}  // namespace

TEST_F(ListModel, AddAndRemoveKeepTheRowCountEqualToTheView) {
  list.ArrAdd(Song("a"));
  list.ArrAdd(Song("b"), 0);
  EXPECT_EQ(ViewTitles(list), "b,a");
  list.ArrRemove(1);
  list.ArrRemove(5);  // out of range: nothing
  EXPECT_EQ(control.log, (QStringList{"add -1", "add 0", "remove 1"}));
  EXPECT_EQ(control.rows, list.ListCount());
}

TEST_F(ListModel, FilterSearchesPathArtistAndAlbumAndKeepsTheFocusedSong) {
  list.ArrAdd(Song("one", "Jay", "", "", 0, "/music/Fantasy/01.mp3"));
  list.ArrAdd(Song("two", "ＡＢＣ", "", "", 0, "/music/other/02.mp3"));
  list.ArrAdd(Song("three", "", "ひみつ", "", 0, "/x/03.mp3"));
  list.ArrAdd(Song("four", "", "", "", 0, "/music/fantasy/04.mp3"));
  control.focused = 3;
  control.log.clear();

  list.P_Filter("FANTASY", true);
  EXPECT_EQ(ViewTitles(list), "one,four");
  EXPECT_EQ(control.log, (QStringList{"count 2 1", "select 1", "update 0", "filtered 1"}));
  list.P_Filter("abc");
  EXPECT_EQ(ViewTitles(list), "two");
  list.P_Filter("ヒミツ");
  EXPECT_EQ(ViewTitles(list), "three");
  list.P_Filter("nothing");
  EXPECT_EQ(list.ListCount(), 0);
  EXPECT_EQ(control.rows, 0);

  control.log.clear();
  list.P_Filter("");
  EXPECT_EQ(ViewTitles(list), "one,two,three,four");
  EXPECT_EQ(control.log, (QStringList{"count 4 1", "select -1", "filtered 0"}));
}

TEST_F(ListModel, ASearchMatchesWithinOneFieldOnly) {
  list.ArrAdd(Song("one", "Band", "Live", "", 0, "/m/x.mp3"));
  struct Case {
    QString search;
    int matches;
  } cases[] = {
      {"x.mp3", 1},
      {"band", 1},
      {QString("x.mp3") + QChar(0) + "band", 0},  // would span File and Artist
      {QString("mp3") + QChar(0), 0},
      {"one", 1},  // the visible title is searched too
      {QString("live") + QChar(0) + "one", 0},
  };
  for (const Case& c : cases) {
    list.P_Filter(c.search);
    EXPECT_EQ(list.ListCount(), c.matches) << c.search.toStdString();
  }
}

TEST_F(ListModel, WhileFilteredRemovingReachesTheFullListAndAddingIsRefused) {
  for (const char* t : {"a1", "b1", "a2"}) list.ArrAdd(Song(t, t));
  list.P_Filter("a");
  EXPECT_FALSE(list.ArrAdd(Song("a3", "a3")));
  list.ArrRemove(0);
  EXPECT_EQ(ViewTitles(list), "a2");
  list.P_Filter("");
  EXPECT_EQ(ViewTitles(list), "b1,a2");
}

TEST_F(ListModel, PlayingAndFollowingSurviveFilteringByKey) {
  for (const char* t : {"x", "y", "z"}) list.ArrAdd(Song(t, t));
  list.PlayingByIndex(2);
  list.followingByIndex(1);
  control.log.clear();
  list.P_Filter("y");
  EXPECT_EQ(list.IndexOfPlaying(), -1);
  EXPECT_EQ(list.P_Full_IndexOfPlaying(), 2);
  EXPECT_EQ(list.PlayingItem(), nullptr);
  EXPECT_EQ(list.indexOfFollowing(), 0);
  list.P_Filter("");
  EXPECT_EQ(list.PlayingItem()->Title, "z");

  control.log.clear();
  list.PlayingByIndex(99);
  EXPECT_EQ(list.Playing(), -1);
  EXPECT_EQ(control.log, QStringList{"redraw 2"});
  control.log.clear();
  list.followingByIndex(0);
  EXPECT_EQ(control.log, (QStringList{"redraw 1", "redraw 0"}));
}

TEST_F(ListModel, TitleAndArtistSortsAreBinary) {
  for (const char* t : {"apple", "Zebra", "mango", "Apple"}) list.ArrAdd(Song(t, t));
  list.QSort1(0, list.ListCount() - 1, true);
  EXPECT_EQ(ViewTitles(list), "Apple,Zebra,apple,mango");
  list.QSort2(0, list.ListCount() - 1, false);
  EXPECT_EQ(ViewTitles(list), "mango,apple,Zebra,Apple");
}

TEST_F(ListModel, AlbumSortReversesAlbumsButKeepsTracksRising) {
  list.ArrAdd(Song("A2", "", "a", "2"));
  list.ArrAdd(Song("B1", "", "B", "1/9"));
  list.ArrAdd(Song("A1", "", "A", "01"));
  list.ArrAdd(Song("B2", "", "b", "2"));
  list.QSort3(0, 3, false);
  EXPECT_EQ(ViewTitles(list), "B1,B2,A1,A2");
  list.QSort3(0, 3, true);
  EXPECT_EQ(ViewTitles(list), "A1,A2,B1,B2");
}

// Tracks are ordered as normalised text, so "1/2" and "01" stand together and "10" after "9";
// albums that the collation holds equal (here told apart only by case, each its own text) are one
// album whose tracks interleave.
TEST_F(ListModel, AlbumSortOrdersNormalisedTracksAsTextWithinCollatedAlbums) {
  const struct {
    const char* title;
    const char* album;
    const char* track;
  } songs[] = {
      {"z10", "Zed Album Name", "10"},     {"a-B", "alpha album name", "B"}, {"z9", "Zed Album Name", "9"},
      {"a3", "ALPHA ALBUM NAME", "2.5"},   {"a-", "ALPHA ALBUM NAME", ""},   {"z1", "Zed Album Name", "1/2"},
      {"a10", "alpha album name", "0010"}, {"a2", "Alpha Album Name", "02"}, {"z-x", "Zed Album Name", "x"},
  };
  for (const auto& s : songs) list.ArrAdd(Song(s.title, "", s.album, s.track));
  list.QSort3(0, list.ListCount() - 1, true);
  EXPECT_EQ(ViewTitles(list), "a-,a2,a3,a10,a-B,z1,z9,z10,z-x");
  list.QSort3(0, list.ListCount() - 1, false);
  EXPECT_EQ(ViewTitles(list), "z1,z9,z10,z-x,a-,a2,a3,a10,a-B");
}

TEST_F(ListModel, LengthSortAndTinyRanges) {
  float times[] = {5, 1, 4, 1, 3, 9, 2, 6};
  for (float t : times) list.ArrAdd(Song(QString::number(t).toUtf8().constData(), "", "", "", t));
  list.QSort4(0, list.ListCount() - 1, true);
  EXPECT_EQ(ViewTitles(list), "1,1,2,3,4,5,6,9");
  list.QSort4(0, list.ListCount() - 1, false);
  EXPECT_EQ(ViewTitles(list), "9,6,5,4,3,2,1,1");

  clsListView empty;
  empty.QSort1(0, -1, true);
  empty.QSort4(0, -1, true);
  EXPECT_EQ(empty.ListCount(), 0);
}

TEST_F(ListModel, SortsWhileFilteredChangeOnlyTheView) {
  for (const char* t : {"c", "b", "a", "d"}) list.ArrAdd(Song(t, "same"));
  list.P_Filter("same");
  list.QSort1(0, 3, true);
  EXPECT_EQ(ViewTitles(list), "a,b,c,d");
  list.Sort(list.keyByIndex(3), list.keyByIndex(0));
  EXPECT_EQ(ViewTitles(list), "d,a,b,c");
  list.P_Filter("");
  EXPECT_EQ(ViewTitles(list), "c,b,a,d");
}

TEST_F(ListModel, SearchFindsEitherChineseScriptPinyinAndKeepsOtherFolding) {
  list.ArrAdd(Song("稻香", "周杰倫", "魔杰座", "", 0, "/music/周杰倫/稻香.mp3"));
  list.ArrAdd(Song("后来", "刘若英", "我等你", "", 0, "/m/01.mp3"));
  list.ArrAdd(Song("Nocturne", "Jay Chou", "November", "", 0, "/m/02.mp3"));
  list.ArrAdd(Song("Café del Mar", "Beyoncé", "", "", 0, "/m/03.mp3"));
  list.ArrAdd(Song("重來", "", "音樂", "", 0, "/m/04.mp3"));
  list.ArrAdd(Song("ひみつ", "宇多田ヒカル", "", "", 0, "/m/05.mp3"));
  list.ArrAdd(Song("愛你 Love You", "王心凌", "", "", 0, "/m/06.mp3"));
  struct Case {
    const char* search;
    const char* titles;
  } cases[] = {
      {"周杰伦", "稻香"},  // Simplified finds Traditional
      {"周杰倫", "稻香"},
      {"後來", "后来"},  // Traditional finds Simplified
      {"爱你", "愛你 Love You"},
      {"zjl", "稻香"},  // initials
      {"ZJL", "稻香"},
      {"dx", "稻香"},
      {"zhoujielun", "稻香"},  // full syllables, with or without spaces, any part
      {"zhou jie lun", "稻香"},
      {"daoxiang", "稻香"},
      {"jielun", "稻香"},
      {"lry", "后来"},
      {"zjldx", ""},        // never across two fields
      {"zhoujl", ""},       // full syllables and initials are not mixed
      {"jay", "Nocturne"},  // Latin letters still match as they are
      {"nocturne", "Nocturne"},
      {"zhonglai", "重來"},  // a polyphonic character reads its most common reading only
      {"chonglai", ""},
      {"yinle", "重來"},
      {"yinyue", ""},
      {"zl", "重來"},
      {"café", "Café del Mar"},  // accents are kept
      {"CAFÉ", "Café del Mar"},
      {"cafe", ""},
      {"beyonce", ""},
      {"ヒミツ", "ひみつ"},  // kana type ignored
      {"ひかる", "ひみつ"},
      {"宇多田", "ひみつ"},
      {"ai ni", "愛你 Love You"},  // pinyin and Latin in one field
      {"love you", "愛你 Love You"},
      {"nilove", "愛你 Love You"},  // blanks count in neither the query nor the spelling
      {"wxl", "愛你 Love You"},
      {"愛你love", ""},
      {"zjl1", ""},  // a digit makes it no pinyin query
  };
  for (const Case& c : cases) {
    list.P_Filter(QString::fromUtf8(c.search));
    EXPECT_EQ(ViewTitles(list), QString::fromUtf8(c.titles)) << c.search;
  }
}

// The play-next queue: its head is the following entry, a filtered-out head gives way to the
// next queued entry in view, a removed entry leaves it (and its key, handed to a new song, brings
// no place along), and the head can be set before the rest.
TEST_F(ListModel, QueueOrderFilterAndRemoval) {
  for (const char* t : {"a", "b", "c", "d", "e"}) list.ArrAdd(Song(t, t));
  list.PlayingByIndex(0);
  list.followingByIndex(1);
  for (int row : {3, 1, 4, 3}) list.QueueAdd(list.keyByIndex(row));
  EXPECT_EQ(list.Queue().size(), 3u) << "an entry is queued once";
  EXPECT_EQ(list.indexOfFollowing(), 3);
  EXPECT_EQ(list.QueuePlace(3), 1);
  EXPECT_EQ(list.QueuePlace(1), 2);
  EXPECT_EQ(list.QueuePlace(4), 3);
  EXPECT_EQ(list.QueuePlace(2), 0);

  list.P_Filter("b");  // only row "b" in view: the head "d" is hidden
  EXPECT_EQ(list.indexOfFollowing(), 0);
  EXPECT_EQ(list.QueuePlace(0), 2);
  list.P_Filter("");

  EXPECT_EQ(list.TakeFollowing(), 3);
  EXPECT_EQ(list.QueuePlace(1), 1);
  list.QueueFirst(list.keyByIndex(4));
  EXPECT_EQ(list.QueuePlace(4), 1);
  EXPECT_EQ(list.QueuePlace(1), 2);

  const int key = list.keyByIndex(4);
  list.ArrRemove(4);
  EXPECT_EQ(list.QueuePlace(1), 1);
  list.ArrAdd(Song("f", "f"));
  ASSERT_EQ(list.keyByIndex(4), key) << "the freed key is handed out again";
  EXPECT_EQ(list.QueuePlace(4), 0);

  list.QueueClear();
  EXPECT_TRUE(list.Queue().empty());
  EXPECT_EQ(list.indexOfFollowing(), 1) << "the play mode's own following entry again";
  EXPECT_EQ(list.TakeFollowing(), 1);
  EXPECT_EQ(list.indexOfFollowing(), 1) << "a computed following entry is not used up";
}
