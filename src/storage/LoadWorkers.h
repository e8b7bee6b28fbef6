#pragma once
// A few threads for the start-up load: the runs of records that the reading finds are turned into
// songs and their files checked on them, while the reading goes on. Each thread has a file check
// of its own, so that it keeps its folder open from one song to the next.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "storage/SongFileCheck.h"

class LoadWorkers {
 public:
  using Job = std::function<void(SongFileCheck&)>;

  // `threads` workers; 0 picks a few for the processor, and without a second processor the jobs
  // run in Run() itself.
  explicit LoadWorkers(int threads = 0);
  ~LoadWorkers();  // waits for the jobs given
  LoadWorkers(const LoadWorkers&) = delete;
  LoadWorkers& operator=(const LoadWorkers&) = delete;

  void Run(Job job);
  // Until every job given has run.
  void Wait();

 private:
  void Work();

  std::vector<std::thread> m_threads;
  SongFileCheck m_own;  // for the jobs run by the caller
  std::mutex m_mutex;
  std::condition_variable m_wake, m_done;
  std::deque<Job> m_queue;
  int m_busy = 0;
  bool m_stop = false;
};
