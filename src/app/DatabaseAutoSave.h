#pragma once
// Saves the database a few seconds after the playlists last changed, so that a crash or a power
// cut loses at most those seconds. The owner reports every possible change with Touch(); when the
// playlists have stayed untouched for the delay, the same bytes as at exit are built and written
// only if they differ from the last bytes written or loaded.

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <functional>

class DatabaseAutoSave : public QObject {
  Q_OBJECT
 public:
  using Serialize = std::function<QByteArray()>;
  using Write = std::function<bool(const QByteArray&)>;

  static constexpr int DefaultDelayMs = 3000;

  DatabaseAutoSave(Serialize serialize, Write write, int delayMs = DefaultDelayMs, QObject* parent = nullptr);

  // A change may have happened: (re)start the wait.
  void Touch();
  bool Pending() const { return m_timer.isActive(); }
  // Saves at once when something is waiting (and differs); returns true when bytes were written.
  bool Flush();
  // The database now holds these bytes (after the start-up load or the exit save).
  void SetSaved(const QByteArray& bytes);
  int Writes() const { return m_writes; }

 private:
  bool SaveNow();

  Serialize m_serialize;
  Write m_write;
  QTimer m_timer;
  size_t m_lastHash = 0;
  qsizetype m_lastSize = -1;
  int m_writes = 0;
};
