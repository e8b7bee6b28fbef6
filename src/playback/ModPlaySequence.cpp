#include "playback/ModPlaySequence.h"

#include <random>

#include "playback/PlayMode.h"

namespace ModPlaySequence {

int WrapIndex(int& p, int last, bool back) {
  if (back)
    p = p <= 0 ? last : p - 1;
  else
    p = p >= last ? 0 : p + 1;
  return p;
}

std::vector<int> ShuffledOrder(int n, const std::function<double()>& uniform) {
  std::vector<int> a;
  if (n <= 0) return a;
  static std::mt19937 engine{std::random_device{}()};
  std::uniform_real_distribution<double> dist(0.0, 1.0);
  a.assign(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    double r = uniform ? uniform() : dist(engine);
    int j = static_cast<int>(r * (i + 1));
    if (j > i) j = i;  // guards a generator that hands back 1.0
    if (j < 0) j = 0;
    a[i] = a[j];
    a[j] = i;
  }
  return a;
}

int SafeUBound(const std::vector<int>& order) { return static_cast<int>(order.size()) - 1; }

int PositionInOrder(int value, const std::vector<int>& order) {
  for (int i = 0; i <= SafeUBound(order); ++i)
    if (order[i] == value) return i;
  return -1;
}

int NextFollowing(int n, int playingIndex, int loopIndex, const std::vector<int>& shuffleOrder) {
  if (n < 1) return -1;
  int p = playingIndex;
  if (loopIndex < PlayMode::Shuffle) return WrapIndex(p, n - 1, false);
  if (loopIndex == PlayMode::Shuffle) {
    if (shuffleOrder.empty()) return p;
    int q = PositionInOrder(p, shuffleOrder);
    WrapIndex(q, n - 1, false);
    if (q >= static_cast<int>(shuffleOrder.size())) q = 0;  // an order built for fewer rows
    return shuffleOrder[q];
  }
  return p;
}

}  // namespace ModPlaySequence
