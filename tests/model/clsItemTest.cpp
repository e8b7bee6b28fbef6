#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

#include "model/clsItem.h"

TEST(clsItem, FullTitleRule) {
  struct Case {
    const char *artist, *album, *year, *track, *title, *expected;
  } cases[] = {
      {"", "", "", "", "T", "T"},
      {"A", "", "", "", "T", "A - T"},
      {"A", "", "1999", "", "T", "A - (1999) T"},
      {"", "B", "1999", "01", "T", "B (1999) 01.T"},
      {"A", "B", "1999", "01", "T", "A - B (1999) 01.T"},
      {"A", "B", "", "", "T", "A - B - T"},
      {"A", "B", "1999", "", "", "A - B (1999)"},
      {"A", "", "", "01", "", "A - 01"},
      {"", "", "", "07", "", "07"},
      {"", "", "1999", "", "", "(1999)"},
      {"", "", "", "", "", ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(clsItem::MakeFullTitle(c.artist, c.album, c.year, c.track, c.title), QString(c.expected));
}

TEST(clsItem, TrackNormalisation) {
  struct Case {
    const char *in, *pattern, *expected;
  } cases[] = {
      {"3", "00", "03"},    {"3/12", "00", "03"}, {"12", "00", "12"},    {"123", "00", "123"},
      {"7/12", "00", "07"}, {"/7", "00", "/7"},   {"A1", "00", "A1"},    {"", "00", ""},
      {"3\\9", "00", "03"}, {"2.5", "00", "03"},  {"5", "0000", "0005"}, {"12/x", "0000", "0012"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(clsItem::NormaliseTrack(c.in, c.pattern), QString(c.expected)) << c.in;
}

TEST(clsItem, SongInfoCopiesTheDescriptionAndKeepsPlaceFlagsAndRating) {
  clsItem fresh;
  EXPECT_TRUE(fresh.Title.isEmpty());
  EXPECT_EQ(fresh.Time, 0.0f);
  EXPECT_FALSE(fresh.Tag || fresh.Http || fresh.Cue);

  clsItem src;
  src.Title = "t";
  src.Artist = "a";
  src.Album = "b";
  src.Track = "01";
  src.Year = "2000";
  src.FullTitle = "full";
  src.Genre = "g";
  src.Test3 = "3";
  src.Test4 = "4";
  src.Test5 = "5";
  src.Time = 176400;
  src.File = "/src.mp3";
  src.FileType = "MP3";
  src.FileSize = 99;
  src.Tag = true;
  src.Http = true;
  src.Cue = true;
  src.Offset = 5;
  src.Length = 6;
  src.Samples = 44100;
  src.Tlong1 = 1;
  src.Tlong5 = 5;
  src.BitRate = 320;
  src.Channel = 2;
  src.Rating = 0;
  src.Tinte1 = 1;
  src.Tinte5 = 5;

  clsItem dst;
  dst.File = "/dst.mp3";
  dst.Rating = 4;
  dst.Offset = 10;
  dst.Length = 20;
  dst.SongInfo(src);
  EXPECT_EQ(dst.Title, "t");
  EXPECT_EQ(dst.Artist, "a");
  EXPECT_EQ(dst.Album, "b");
  EXPECT_EQ(dst.Track, "01");
  EXPECT_EQ(dst.Year, "2000");
  EXPECT_EQ(dst.FullTitle, "full");
  EXPECT_EQ(dst.Genre, "g");
  EXPECT_EQ(dst.Test3, "3");
  EXPECT_EQ(dst.Test5, "5");
  EXPECT_EQ(dst.Time, 176400);
  EXPECT_EQ(dst.FileType, "MP3");
  EXPECT_EQ(dst.FileSize, 99);
  EXPECT_EQ(dst.Samples, 44100);
  EXPECT_EQ(dst.Tlong1, 1);
  EXPECT_EQ(dst.Tlong5, 5);
  EXPECT_EQ(dst.BitRate, 320);
  EXPECT_EQ(dst.Channel, 2);
  EXPECT_EQ(dst.Tinte1, 1);
  EXPECT_EQ(dst.Tinte5, 5);
  // Left as they were:
  EXPECT_EQ(dst.File, "/dst.mp3");
  EXPECT_EQ(dst.Offset, 10);
  EXPECT_EQ(dst.Length, 20);
  EXPECT_FALSE(dst.Tag);
  EXPECT_FALSE(dst.Http);
  EXPECT_FALSE(dst.Cue);
  EXPECT_EQ(dst.Rating, 4);
}

TEST(clsItem, SearchKeyFollowsChangedTexts) {
  clsItem item;
  item.File = "/Music/ABC.mp3";
  item.Artist = "Band";
  EXPECT_TRUE(item.SearchKeyView().contains("abc"));
  EXPECT_FALSE(item.SearchKeyView().contains("other"));
  item.Artist = "Other";
  EXPECT_TRUE(item.SearchKeyView().contains("other"));
  item.Album = "ＺＺ";
  EXPECT_TRUE(item.SearchKeyView().contains("zz"));
  // A match never runs across two fields.
  EXPECT_FALSE(item.SearchKeyView().contains("mp3other"));

  // Changed in place, through SongInfo, or on a copy: each key follows its own record.
  item.Album.append(u'Q');
  EXPECT_TRUE(item.SearchKeyView().contains("zzq"));
  clsItem copy = item;
  copy.Artist = "Third";
  EXPECT_TRUE(copy.SearchKeyView().contains("third"));
  EXPECT_TRUE(copy.SearchKeyView().contains("zzq"));
  EXPECT_FALSE(item.SearchKeyView().contains("third"));
  clsItem tags;
  tags.Artist = "Fourth";
  item.SongInfo(tags);
  EXPECT_TRUE(item.SearchKeyView().contains("fourth"));
  EXPECT_FALSE(item.SearchKeyView().contains("zzq"));
  EXPECT_TRUE(item.SearchKeyView().contains("abc.mp3"));
  item.Title = "臺灣";
  EXPECT_TRUE(item.SearchKeyView().contains(QString("台湾").toUtf8()));
  EXPECT_TRUE(item.SearchPinyinView().contains("taiwan"));
  item.Title = "稻香";
  EXPECT_TRUE(item.SearchPinyinView().contains("daoxiang"));
  EXPECT_FALSE(item.SearchPinyinView().contains("taiwan"));
  item.Title = "Hello";  // nothing to spell
  EXPECT_TRUE(item.SearchPinyinView().isEmpty());
}

// A full title equal to the one the parts make is not kept but made when read; it must still read
// exactly as it was given, whatever happens to the parts afterwards.
TEST(clsItem, FullTitleReadsAsGivenWhenThePartsChange) {
  clsItem item;
  item.Artist = "Some Artist";
  item.Album = "An Album";
  item.Year = "2001";
  item.Track = "07";
  item.Title = "A Title";
  const QString made = clsItem::MakeFullTitle(item.Artist, item.Album, item.Year, item.Track, item.Title);
  item.FullTitle = made;
  EXPECT_TRUE(item.FullTitle.IsMade());
  EXPECT_EQ(item.FullTitle.toString(), made);
  EXPECT_EQ(item.FullTitle.size(), made.size());

  clsItem copy = item;  // a copy makes it from its own parts
  clsItem assigned;
  assigned.Artist = "Other";
  assigned.FullTitle = "Other - x";
  assigned = item;
  struct Change {
    void (*apply)(clsItem&);
  } changes[] = {
      {[](clsItem& i) { i.Artist = "Changed"; }}, {[](clsItem& i) { i.Album = "Changed"; }},
      {[](clsItem& i) { i.Year = ""; }},          {[](clsItem& i) { i.Track.append(u'5'); }},
      {[](clsItem& i) { i.Title = "Changed"; }},
  };
  for (const Change& c : changes) {
    clsItem changed = item;
    c.apply(changed);
    EXPECT_EQ(changed.FullTitle.toString(), made);
  }
  EXPECT_EQ(copy.FullTitle.toString(), made);
  EXPECT_EQ(assigned.FullTitle.toString(), made);
  item.Artist = "Changed";
  EXPECT_FALSE(item.FullTitle.IsMade());
  EXPECT_EQ(item.FullTitle.toString(), made);
  EXPECT_EQ(copy.FullTitle.toString(), made);

  // Texts that only look alike are kept as given.
  const char* kept[] = {"Some Artist - An Album (2001) 07.A Titl",
                        "Some Artist - An Album (2001) 07.A Title ",
                        "some artist - An Album (2001) 07.A Title", ""};
  for (const char* k : kept) {
    copy.FullTitle = k;
    EXPECT_FALSE(copy.FullTitle.IsMade()) << k;
    EXPECT_EQ(copy.FullTitle.toString(), QString(k));
  }
  clsItem tags;
  tags.Title = "From tags";
  tags.FullTitle = "From tags";
  copy.SongInfo(tags);
  EXPECT_EQ(copy.FullTitle.toString(), QStringLiteral("From tags"));
  EXPECT_EQ(copy.Artist.toString(), QString());
}

TEST(clsItem, PositionsAndReservedFieldsShareTheirBlockWithTheSearchKey) {
  // Held apart from the record together with its search key: setting one after a search keeps
  // the key, and each keeps its own value.
  const std::int64_t values[] = {0,
                                 -1,
                                 std::numeric_limits<std::int32_t>::min(),
                                 std::int64_t(1) << 31,
                                 clsItem::MaxPosition,
                                 std::numeric_limits<std::int64_t>::max()};
  for (const std::int64_t v : values) {
    clsItem it;
    it.Title = "Some Title";
    it.File = "/music/some file.mp3";
    const QByteArray key = it.SearchKeyView().toByteArray();
    it.Offset = v;
    it.Length = v / 2;
    it.Length += 3;
    it.Tinte3 = 3;
    EXPECT_EQ(it.SearchKeyView().toByteArray(), key);
    EXPECT_EQ(std::int64_t(it.Offset), v);
    EXPECT_EQ(std::int64_t(it.Length), v / 2 + 3);
    EXPECT_EQ(it.Tinte3, 3);
    it.Title = "Another";
    EXPECT_NE(it.SearchKeyView().toByteArray(), key);
    clsItem copy = it;
    EXPECT_EQ(std::int64_t(copy.Offset), v);
    EXPECT_EQ(copy.SearchKeyView().toByteArray(), it.SearchKeyView().toByteArray());
  }
}

TEST(clsItem, ReservedFieldsBelongToTheirOwnRecord) {
  clsItem a;
  a.Test4 = "four";
  a.Tlong3 = 33;
  a.Tinte2 = -2;
  clsItem b = a;  // a copy has its own
  b.Test4 = "changed";
  b.Tlong3 = 0;
  b.Tinte5 = 5;
  EXPECT_EQ(a.Test4, "four");
  EXPECT_EQ(a.Tlong3, 33);
  EXPECT_EQ(a.Tinte5, 0);
  EXPECT_EQ(b.Tinte2, -2);

  clsItem c;
  c.Tlong1 = 7;
  c = b;  // an assignment replaces every reserved field, those the source leaves empty too
  EXPECT_EQ(c.Tlong1, 0);
  EXPECT_EQ(c.Test4, "changed");
  EXPECT_EQ(c.Tinte5, 5);
  c.Test3 = a.Test4;  // one field from another record's
  c.Tlong2 = a.Tlong3;
  EXPECT_EQ(c.Test3, "four");
  EXPECT_EQ(c.Tlong2, 33);
  EXPECT_TRUE(a.Test3.isEmpty());

  clsItem moved = std::move(c);
  EXPECT_EQ(moved.Test3, "four");
  EXPECT_EQ(moved.Tinte5, 5);
  clsItem none;
  EXPECT_TRUE(none.Test5.isEmpty());
  EXPECT_EQ(none.Tlong4, 0);
}
