#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

#include "playback/ModPlaySequence.h"

using namespace ModPlaySequence;

TEST(PlaySequence, WrapIndexWrapsBothEnds) {
  struct Case {
    int p, last;
    bool back;
    int want;
  } cases[] = {{4, 4, false, 0}, {2, 4, false, 3}, {-1, 4, false, 0},
               {0, 4, true, 4},  {-1, 4, true, 4}, {3, 4, true, 2}};
  for (const auto& c : cases) {
    int p = c.p;
    EXPECT_EQ(WrapIndex(p, c.last, c.back), c.want);
    EXPECT_EQ(p, c.want);  // stored back as well
  }
}

TEST(PlaySequence, NextFollowingByMode) {
  const std::vector<int> order{2, 0, 1};
  struct Case {
    int n, playing, mode;
    std::vector<int> order;
    int want;
  } cases[] = {
      {5, 4, 3, {}, 0},      // last row wraps to the first
      {5, -1, 1, {}, 0},     // nothing playing: the first row
      {3, 0, 4, order, 1},   // shuffle 2,0,1: after row 0 comes row 1
      {3, 1, 4, order, 2},   // after row 1, row 2
      {3, -1, 4, order, 2},  // playing entry not in the order: the order's first
      {3, 1, 4, {}, 1},      // no order yet: the playing position
      {3, 1, 5, {}, 1},      // above 4: the playing entry itself
      {0, -1, 3, {}, -1},    // empty view
  };
  for (const auto& c : cases) EXPECT_EQ(NextFollowing(c.n, c.playing, c.mode, c.order), c.want);
}

TEST(PlaySequence, ShuffledOrderIsInsideOutFisherYates) {
  EXPECT_TRUE(ShuffledOrder(0).empty());
  EXPECT_EQ(ShuffledOrder(1), std::vector<int>{0});
  // r = 0 always: each new element goes to the front, the old front moves to the end.
  EXPECT_EQ(ShuffledOrder(4, [] { return 0.0; }), (std::vector<int>{3, 0, 1, 2}));
  // r just below 1: j = i, the identity.
  EXPECT_EQ(ShuffledOrder(4, [] { return 0.999999; }), (std::vector<int>{0, 1, 2, 3}));
  std::vector<int> big = ShuffledOrder(1000);
  std::sort(big.begin(), big.end());
  std::vector<int> want(1000);
  std::iota(want.begin(), want.end(), 0);
  EXPECT_EQ(big, want);
  EXPECT_EQ(PositionInOrder(7, {}), -1);
  EXPECT_EQ(PositionInOrder(0, {2, 0, 1}), 1);
}
