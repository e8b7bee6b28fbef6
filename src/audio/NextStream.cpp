#include "audio/NextStream.h"

#include <algorithm>

NextStream::NextStream(AudioLibrary::Library& library, Opener open)
    : m_library(library), m_open(std::move(open)) {}

NextStream::~NextStream() {
  Cancel();
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
  for (auto& job : m_retired) Finish(std::move(job));
}

void NextStream::Work() {
  for (;;) {
    Job* job;
    {
      std::unique_lock lock(m_mutex);
      m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
      if (m_stop) return;
      job = m_pending.front();
      m_pending.pop_front();
    }
    job->handle = m_open ? m_open(job->key) : 0;
    job->done.store(true);
  }
}

void NextStream::Finish(std::unique_ptr<Job> job) {
  if (job && job->handle) m_library.StreamFree(job->handle);
}

// Jobs dropped while the worker was opening them are finished once it is done, so that the
// window thread never waits for a file.
void NextStream::Reap() {
  for (auto it = m_retired.begin(); it != m_retired.end();) {
    if ((*it)->done.load()) {
      Finish(std::move(*it));
      it = m_retired.erase(it);
    } else {
      ++it;
    }
  }
}

void NextStream::Cancel() {
  Reap();
  if (!m_job) return;
  bool waiting;
  {
    std::lock_guard lock(m_mutex);
    const auto it = std::find(m_pending.begin(), m_pending.end(), m_job.get());
    waiting = it != m_pending.end();
    if (waiting) m_pending.erase(it);
  }
  if (waiting || m_job->done.load())
    Finish(std::move(m_job));
  else
    m_retired.push_back(std::move(m_job));
  m_job.reset();
}

void NextStream::Want(AudioLibrary::Handle playing, const Key& key) {
  if (!Wanted(key)) {
    Cancel();
    m_job = std::make_unique<Job>();
    m_job->key = key;
    {
      std::lock_guard lock(m_mutex);
      m_pending.push_back(m_job.get());
    }
    m_wake.notify_one();
    if (!m_worker.joinable()) m_worker = std::thread([this] { Work(); });
    return;
  }
  Reap();
  if (!m_job->done.load() || m_job->handle == 0 || m_job->queuedOn == playing) return;
  // A stream that has already taken over stays where it is.
  if (m_library.ChannelIsActive(m_job->handle) != AudioLibrary::Stopped) return;
  if (m_library.ChannelSetNext(playing, m_job->handle)) m_job->queuedOn = playing;
}

AudioLibrary::Handle NextStream::TakeStarted(const Key& key) {
  if (!Wanted(key) || !m_job->done.load() || m_job->handle == 0 ||
      m_library.ChannelIsActive(m_job->handle) == AudioLibrary::Stopped) {
    Cancel();
    return 0;
  }
  const AudioLibrary::Handle h = std::exchange(m_job->handle, 0);
  m_job.reset();
  return h;
}

AudioLibrary::Handle NextStream::Handle() const { return m_job && m_job->done.load() ? m_job->handle : 0; }

bool NextStream::OpenFailed() const { return m_job && m_job->done.load() && m_job->handle == 0; }
