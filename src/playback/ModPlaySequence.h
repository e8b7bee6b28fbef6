#pragma once
// The pure part of choosing what plays next: stepping through view positions with wrap-around,
// the shuffle order and the entry that follows the playing one by play mode. No windows here, so
// the rules can be checked on their own.

#include <functional>
#include <vector>

namespace ModPlaySequence {

// p steps one place forward or back within 0..last, wrapping at both ends; -1 steps forward to 0
// and back to last. The new position is stored in p and returned.
int WrapIndex(int& p, int last, bool back);

// A uniformly random permutation of 0..n-1 (inside-out Fisher-Yates); empty for n <= 0.
// `uniform` returns r with 0 <= r < 1; the default draws from a generator seeded once per run.
std::vector<int> ShuffledOrder(int n, const std::function<double()>& uniform = {});

// First position of `value` in `order`, -1 when absent or the order is empty.
int PositionInOrder(int value, const std::vector<int>& order);
int SafeUBound(const std::vector<int>& order);

// The view position to play after the playing one: n rows, the playing row (-1 when not in view),
// the play mode and the page's shuffle order. -1 when the view is empty.
int NextFollowing(int n, int playingIndex, int loopIndex, const std::vector<int>& shuffleOrder);

}  // namespace ModPlaySequence
