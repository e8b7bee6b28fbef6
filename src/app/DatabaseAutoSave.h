#pragma once
// Saves the database a few seconds after the playlists last changed, so that a crash or a power
// cut loses at most those seconds. The owner reports every possible change with Touch(); when the
// playlists have stayed untouched for the delay, a snapshot is taken on the window thread (cheap:
// the records are shared, not copied) and a worker builds the bytes from it, compares them with
// the last bytes saved or loaded and writes them only when they differ. The window thread never
// waits for a serialisation or a disk, except at exit and in Flush().

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

class DatabaseAutoSave : public QObject {
  Q_OBJECT
 public:
  // Builds the bytes of one snapshot; runs on the worker (or in Flush/SaveAtExit, on the caller).
  using Bytes = std::function<QByteArray()>;
  // Takes the snapshot on the window thread and hands back what builds its bytes.
  using Snapshot = std::function<Bytes()>;
  // Writes the bytes to the file; runs where Bytes runs. False when nothing was saved.
  using Write = std::function<bool(const QByteArray&)>;

  static constexpr int DefaultDelayMs = 3000;

  DatabaseAutoSave(Snapshot snapshot, Write write, int delayMs = DefaultDelayMs, QObject* parent = nullptr);
  ~DatabaseAutoSave() override;  // waits for a save in progress

  // A change may have happened: (re)start the wait.
  void Touch();
  // A save waits for its time or is being made.
  bool Pending() const { return m_timer.isActive() || m_running; }
  // Saves at once, on this thread, when something is waiting (and differs); returns true when
  // bytes were written.
  bool Flush();
  // The exit save: waits for a save in progress, then writes the playlists unless their bytes
  // equal the last bytes saved or loaded (so an unchanged file keeps its inode and time).
  bool SaveAtExit();
  // The database now holds these bytes.
  void SetSaved(const QByteArray& bytes);
  // The same from their ByteHash and size, as a load that read them all found.
  void SetSaved(std::uint64_t hash, qint64 size);
  // What the database holds is known (it was saved, loaded or set, and no worker is finding it).
  bool KnowsSaved() const { return !m_running && m_saved.size >= 0; }
  // The database holds what `bytes` gives (the file as it is, read on the worker, so that a
  // start-up with a large database does not wait for it).
  void SetSavedFrom(Bytes bytes);
  int Writes() const { return m_writes; }

 signals:
  // A save or a comparison made on the worker has been collected; `written` when bytes went out.
  void Finished(bool written);

 private:
  struct Saved {
    std::uint64_t hash = 0;  // ByteHash
    qint64 size = -1;        // nothing known
  };
  struct Outcome {
    bool written = false;
    Saved saved;  // what the file holds afterwards (unchanged when nothing was written)
  };

  void TimerFired();
  void Start(Bytes bytes, bool baselineOnly);
  void Collect(quint64 job);
  void WaitForWorker();
  Outcome Run(const Bytes& bytes, bool baselineOnly) const;
  // On the caller's thread, with no worker running: what the pages hold now, when it differs.
  bool SaveNow();
  void Apply(const Outcome& outcome);
  static Saved SavedOf(const QByteArray& bytes);

  Snapshot m_snapshot;
  Write m_write;
  QTimer m_timer;
  Saved m_saved;
  int m_writes = 0;

  // The worker of the save in progress. Its outcome is collected on the window thread, by the
  // queued notice or by a caller that has to wait for it.
  std::thread m_worker;
  bool m_running = false;
  bool m_again = false;  // the time came round again while a save was running
  quint64 m_job = 0;
  std::mutex m_outcomeMutex;
  Outcome m_outcome;
};
