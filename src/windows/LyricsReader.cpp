#include "windows/LyricsReader.h"

#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "info/LrcState.h"

struct LyricsReader::Job {
  quint64 generation = 0;
  std::mutex mutex;
  std::condition_variable done;
  std::optional<modLrc::ReadLyrics> read;
  bool taken = false;  // shown at once, or dropped
};

LyricsReader::LyricsReader(modLrc::LrcState& lyrics, std::function<void()> shownLater,
                           std::function<bool()> stillWanted, QObject* parent)
    : QObject(parent),
      m_lrc(lyrics),
      m_shownLater(std::move(shownLater)),
      m_stillWanted(std::move(stillWanted)) {}

LyricsReader::~LyricsReader() {
  // A reading of a few hundred milliseconds at most; its result goes nowhere now.
  for (QThread* t : m_threads) {
    t->wait();
    delete t;
  }
}

bool LyricsReader::Read(const QString& lrcPath, const QString& songFile, const QString& choice) {
  auto job = std::make_shared<Job>();
  job->generation = ++m_generation;
  // The worker gets values only: the shown lyrics are touched on this thread alone.
  const bool traditional = m_lrc.LrcTraditional == 1;
  QThread* thread = QThread::create([job, lrcPath, songFile, traditional, choice] {
    modLrc::ReadLyrics read(lrcPath, songFile, traditional, choice);
    const std::lock_guard lock(job->mutex);
    job->read.emplace(std::move(read));
    job->done.notify_all();
  });
  m_threads.push_back(thread);
  connect(thread, &QThread::finished, this, [this, job, thread] { Finished(job, thread); });
  thread->start();

  std::unique_lock lock(job->mutex);
  if (!job->done.wait_for(lock, std::chrono::milliseconds(kWaitMs), [&] { return job->read.has_value(); })) {
    m_lrc.Show(modLrc::ReadLyrics(QString(), QString(), false));  // none until these are read
    return false;
  }
  job->taken = true;
  m_lrc.Show(std::move(*job->read));
  return true;
}

void LyricsReader::Finished(const std::shared_ptr<Job>& job, QThread* thread) {
  m_threads.remove(thread);
  thread->deleteLater();
  const std::lock_guard lock(job->mutex);
  if (job->taken || !job->read || job->generation != m_generation) return;
  job->taken = true;
  if (m_stillWanted && !m_stillWanted()) return;
  m_lrc.Show(std::move(*job->read));
  if (m_shownLater) m_shownLater();
}
