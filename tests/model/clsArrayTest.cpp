#include <gtest/gtest.h>

#include "model/clsArray.h"

namespace {

ItemPtr Named(const char* title) {
  auto item = std::make_shared<clsItem>();
  item->Title = title;
  return item;
}

QString Titles(const clsArray& a) {
  QString s;
  for (int i = 0; i < a.Count(); ++i) s += a.Item(i)->Title;
  return s;
}

// Every position's key points back at that position, and no other key is in use.
void ExpectConsistent(const clsArray& a) {
  int used = 0;
  for (int k = 0; k < clsArray::kCapacity; ++k)
    if (a.indexByKey(k) >= 0) {
      ++used;
      EXPECT_EQ(a.keyByIndex(a.indexByKey(k)), k);
    }
  EXPECT_EQ(used, a.Count());
}

}  // namespace

TEST(clsArray, KeysComeFromTheFreeStackLastInFirstOut) {
  clsArray a;
  a.Add(Named("a"));
  a.Add(Named("b"));
  a.Add(Named("c"));
  EXPECT_EQ(a.keyByIndex(0), 0);
  EXPECT_EQ(a.keyByIndex(2), 2);
  a.RemoveByKey(1);
  a.Add(Named("d"));
  EXPECT_EQ(a.indexByKey(1), 2);
  EXPECT_EQ(Titles(a), "acd");
  a.Remove(0);
  a.Remove(0);
  a.Add(Named("e"));
  EXPECT_EQ(a.keyByIndex(1), 2);  // the key removed last comes back first
  ExpectConsistent(a);
}

TEST(clsArray, InsertBeforeShiftsTheOthers) {
  clsArray a;
  a.Add(Named("a"));
  a.Add(Named("b"));
  a.Add(Named("c"), 0);
  EXPECT_EQ(Titles(a), "cab");
  EXPECT_EQ(a.indexByKey(0), 1);
  EXPECT_EQ(a.indexByKey(1), 2);
  a.Add(Named("d"), a.Count());  // before == Count appends
  a.Add(Named("e"), 99999);
  a.Add(Named("f"), -5);
  EXPECT_EQ(Titles(a), "cabdef");
  ExpectConsistent(a);
}

TEST(clsArray, FullArrayRefusesAndOutOfRangeReadsGiveNothing) {
  clsArray a;
  for (int i = 0; i < clsArray::kCapacity; ++i) ASSERT_TRUE(a.Add(Named("x")));
  EXPECT_FALSE(a.Add(Named("y")));
  EXPECT_EQ(a.Count(), 10000);
  EXPECT_EQ(a.indexByKey(10000), -1);
  EXPECT_EQ(a.indexByKey(-1), -1);
  EXPECT_EQ(a.keyByIndex(a.Count()), -1);
  EXPECT_EQ(a.Item(-1), nullptr);
  EXPECT_EQ(a.itemByKey(-1), nullptr);
  a.Remove(10000);  // ignored
  EXPECT_EQ(a.Count(), 10000);
}

TEST(clsArray, CustomKeysAreTheCallersAndNeverReused) {
  clsArray a;
  a.CustomKeys();
  auto r = Named("r");
  EXPECT_TRUE(a.Add(r, -1, 7));
  EXPECT_EQ(a.itemByKey(7), r);
  EXPECT_FALSE(a.Add(Named("x"), -1, -1));
  EXPECT_FALSE(a.Add(Named("x"), -1, 7));      // taken
  EXPECT_FALSE(a.Add(Named("x"), -1, 10000));  // outside the table
  a.Remove(0);
  EXPECT_FALSE(a.Add(Named("x"), -1, -1));
  EXPECT_TRUE(a.Add(Named("x"), -1, 7));
  ExpectConsistent(a);
}

TEST(clsArray, SortMovesOneEntryAndTheReverseRestores) {
  clsArray a;
  for (const char* t : {"a", "b", "c", "d", "e"}) a.Add(Named(t));
  a.Sort(a.keyByIndex(0), a.keyByIndex(3));
  EXPECT_EQ(Titles(a), "bcdae");
  ExpectConsistent(a);
  a.Sort(a.keyByIndex(3), a.keyByIndex(0));
  EXPECT_EQ(Titles(a), "abcde");
  a.Sort(0, 0);
  a.Sort(0, 9999);  // a key not in use: nothing happens
  EXPECT_EQ(Titles(a), "abcde");
  a.Exchange(0, 4);
  EXPECT_EQ(Titles(a), "ebcda");
  EXPECT_EQ(a.indexByKey(0), 4);
  ExpectConsistent(a);
}
