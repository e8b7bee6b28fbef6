#pragma once
// The longest step of this thread's event loop while it is watched: a timer ticks every
// millisecond, and the longest gap between two ticks is the longest time the thread spent on one
// thing without coming back to its events (the time the window would stand still).

#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>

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
    m_clock.start();
    m_last = 0;
    m_timer.start();
  }
  // The longest gap so far, the time since the last tick included.
  qint64 Ms() const { return std::max(m_longest, m_clock.elapsed() - m_last); }

 private:
  void Tick() {
    const qint64 now = m_clock.elapsed();
    m_longest = std::max(m_longest, now - m_last);
    m_last = now;
  }
  QTimer m_timer;
  QElapsedTimer m_clock;
  qint64 m_last = 0, m_longest = 0;
};
