#pragma once
// The longest step of this thread's event loop while it is watched: a timer ticks every
// millisecond, and the most processor time the thread spent between two ticks is the longest it
// worked on one thing without coming back to its events (the time the window would stand still).
// Processor time, not the clock: on a busy machine (a test run in parallel) the thread may wait
// for a core between two ticks without doing anything, and that is not the player's step.

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <ctime>

class LongestStep {
 public:
  // What a step may take at most. The sanitizer build (unoptimised, every access checked) runs ten
  // to twenty times slower: there the bound only catches work that is back on the window thread
  // as a whole (which took seconds there), and the figure that counts is the release build's.
#if defined(__SANITIZE_ADDRESS__)
  static constexpr qint64 kLimitMs = 1000;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr qint64 kLimitMs = 1000;
#else
  static constexpr qint64 kLimitMs = 50;
#endif
#else
  static constexpr qint64 kLimitMs = 50;
#endif

  LongestStep() {
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(1);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    m_last = ThreadMs();
    m_timer.start();
  }
  // The longest step so far, the one since the last tick included.
  qint64 Ms() const { return std::max(m_longest, ThreadMs() - m_last); }

 private:
  static qint64 ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
  }
  void Tick() {
    const qint64 now = ThreadMs();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
  }
  QTimer m_timer;
  qint64 m_last = 0, m_longest = 0;
};
