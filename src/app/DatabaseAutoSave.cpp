#include "app/DatabaseAutoSave.h"

#include "platform/ByteHash.h"

DatabaseAutoSave::DatabaseAutoSave(Snapshot snapshot, Write write, int delayMs, QObject* parent)
    : QObject(parent), m_snapshot(std::move(snapshot)), m_write(std::move(write)) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(delayMs);
  connect(&m_timer, &QTimer::timeout, this, &DatabaseAutoSave::TimerFired);
}

DatabaseAutoSave::~DatabaseAutoSave() {
  if (m_worker.joinable()) m_worker.join();
}

void DatabaseAutoSave::Touch() { m_timer.start(); }

DatabaseAutoSave::Saved DatabaseAutoSave::SavedOf(const QByteArray& bytes) {
  return {ByteHash::Of(bytes), bytes.size()};
}

void DatabaseAutoSave::SetSaved(const QByteArray& bytes) {
  WaitForWorker();
  m_saved = SavedOf(bytes);
}

void DatabaseAutoSave::SetSaved(std::uint64_t hash, qint64 size) {
  WaitForWorker();
  m_saved = {hash, size};
}

void DatabaseAutoSave::SetSavedFrom(Bytes bytes) {
  WaitForWorker();
  Start(std::move(bytes), true);
}

bool DatabaseAutoSave::Flush() {
  WaitForWorker();
  if (m_timer.isActive() || m_again) return SaveNow();
  return false;
}

bool DatabaseAutoSave::SaveAtExit() {
  WaitForWorker();
  return SaveNow();
}

bool DatabaseAutoSave::SaveNow() {
  m_again = false;
  m_timer.stop();
  if (!m_snapshot) return false;
  const Outcome o = Run(m_snapshot(), false);
  Apply(o);
  return o.written;
}

void DatabaseAutoSave::TimerFired() {
  if (m_running) {
    m_again = true;
    return;
  }
  if (m_snapshot) Start(m_snapshot(), false);
}

DatabaseAutoSave::Outcome DatabaseAutoSave::Run(const Bytes& bytes, bool baselineOnly) const {
  Outcome o;
  o.saved = m_saved;
  if (!bytes) return o;
  const QByteArray b = bytes();
  const Saved now = SavedOf(b);
  if (baselineOnly) {
    o.saved = now;
    return o;
  }
  // Unchanged playlists cost one serialisation and no disk write.
  if (now.size == m_saved.size && now.hash == m_saved.hash) return o;
  if (!m_write || !m_write(b)) return o;
  o.written = true;
  o.saved = now;
  return o;
}

void DatabaseAutoSave::Apply(const Outcome& o) {
  m_saved = o.saved;
  if (o.written) ++m_writes;
}

void DatabaseAutoSave::Start(Bytes bytes, bool baselineOnly) {
  if (m_worker.joinable()) m_worker.join();
  m_running = true;
  const quint64 job = ++m_job;
  // m_saved is only changed on this thread, and not while the worker runs.
  m_worker = std::thread([this, job, bytes = std::move(bytes), baselineOnly] {
    const Outcome o = Run(bytes, baselineOnly);
    {
      std::lock_guard lock(m_outcomeMutex);
      m_outcome = o;
    }
    QMetaObject::invokeMethod(
        this, [this, job] { Collect(job); }, Qt::QueuedConnection);
  });
}

void DatabaseAutoSave::Collect(quint64 job) {
  // A caller that had to wait may have collected this outcome already.
  if (!m_running || job != m_job) return;
  WaitForWorker();
  if (m_again) {
    m_again = false;
    if (m_snapshot) Start(m_snapshot(), false);
  }
}

void DatabaseAutoSave::WaitForWorker() {
  if (!m_running) return;
  if (m_worker.joinable()) m_worker.join();
  Outcome o;
  {
    std::lock_guard lock(m_outcomeMutex);
    o = m_outcome;
  }
  m_running = false;
  Apply(o);
  emit Finished(o.written);
}
