#include <gtest/gtest.h>

#include <vector>

#include "controls/clsListViewControl.h"
#include "model/clsItem.h"
#include "model/clsListView.h"

namespace {

ItemPtr Song(const QString& file, const QString& artist) {
  auto item = std::make_shared<clsItem>();
  item->File = file;
  item->Artist = artist;
  return item;
}

}  // namespace

// A search that filters the focused row away must leave no row focused; otherwise the next
// search takes the key of whatever now sits at the old position and selects that row.
TEST(clsListViewControl, FilteringAwayTheFocusedRowLeavesNothingToReselect) {
  clsListViewControl list;
  clsListView view;
  view.SetControl(&list);
  for (const auto& [file, artist] : {std::pair{"/m/alpha.wav", "ann"},
                                     {"/m/beta.wav", "bob"},
                                     {"/m/gamma.wav", "abe"},
                                     {"/m/delta.wav", "ada"}})
    view.ArrAdd(Song(QString::fromUtf8(file), QString::fromUtf8(artist)));
  list.SetCount(view.ListCount(), true);
  list.SelectOnlyItem(3);  // delta
  ASSERT_EQ(list.GetFocusedItem(), 3);

  std::vector<int> clicks;
  QObject::connect(&list, &clsListViewControl::Click, [&](int row, int) { clicks.push_back(row); });
  view.P_Filter(QStringLiteral("b"));  // beta (bob), gamma (abe): delta is gone
  ASSERT_EQ(view.ListCount(), 2);
  EXPECT_EQ(list.SelCount(), 0);
  EXPECT_EQ(list.GetFocusedItem(), -1);
  EXPECT_EQ(clicks, std::vector<int>{-1});

  view.P_Filter(QStringLiteral("be"));  // beta (bob), gamma (abe) again; the user chose neither
  EXPECT_EQ(list.SelCount(), 0);
  EXPECT_EQ(list.GetFocusedItem(), -1);

  // A focused row that survives the search stays the one selected.
  list.SelectOnlyItem(1);  // gamma
  view.P_Filter(QStringLiteral("abe"));
  ASSERT_EQ(view.ListCount(), 1);
  EXPECT_EQ(list.GetFocusedItem(), 0);
  EXPECT_TRUE(list.Selected(0));
  EXPECT_EQ(view.ArrItem(0)->File, QStringLiteral("/m/gamma.wav"));
}
