#include "app/DatabaseAutoSave.h"

#include <QHash>

DatabaseAutoSave::DatabaseAutoSave(Serialize serialize, Write write, int delayMs, QObject* parent)
    : QObject(parent), m_serialize(std::move(serialize)), m_write(std::move(write)) {
  m_timer.setSingleShot(true);
  m_timer.setInterval(delayMs);
  connect(&m_timer, &QTimer::timeout, this, [this] { SaveNow(); });
}

void DatabaseAutoSave::Touch() { m_timer.start(); }

bool DatabaseAutoSave::Flush() {
  if (!m_timer.isActive()) return false;
  m_timer.stop();
  return SaveNow();
}

void DatabaseAutoSave::SetSaved(const QByteArray& bytes) {
  m_lastHash = qHash(bytes);
  m_lastSize = bytes.size();
}

bool DatabaseAutoSave::SaveNow() {
  if (!m_serialize || !m_write) return false;
  const QByteArray bytes = m_serialize();
  // Unchanged playlists cost one serialisation and no disk write.
  if (bytes.size() == m_lastSize && qHash(bytes) == m_lastHash) return false;
  if (!m_write(bytes)) return false;
  SetSaved(bytes);
  ++m_writes;
  return true;
}
