#include "storage/LoadWorkers.h"

#include <algorithm>

LoadWorkers::LoadWorkers(int threads) {
  if (threads <= 0) threads = std::min(8, int(std::thread::hardware_concurrency()) - 1);
  for (int i = 0; i < threads; ++i) m_threads.emplace_back([this] { Work(); });
}

LoadWorkers::~LoadWorkers() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  for (std::thread& t : m_threads) t.join();
}

void LoadWorkers::Run(Job job) {
  if (m_threads.empty()) {
    job(m_own);
    return;
  }
  {
    std::lock_guard lock(m_mutex);
    m_queue.push_back(std::move(job));
  }
  m_wake.notify_one();
}

void LoadWorkers::Wait() {
  std::unique_lock lock(m_mutex);
  m_done.wait(lock, [this] { return m_queue.empty() && m_busy == 0; });
}

void LoadWorkers::Work() {
  SongFileCheck files;
  std::unique_lock lock(m_mutex);
  while (true) {
    m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
    if (m_queue.empty()) return;
    Job job = std::move(m_queue.front());
    m_queue.pop_front();
    ++m_busy;
    lock.unlock();
    job(files);
    job = nullptr;  // what the job holds goes here, not under the lock
    lock.lock();
    --m_busy;
    if (m_queue.empty() && m_busy == 0) m_done.notify_all();
  }
}
