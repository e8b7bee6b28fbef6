#pragma once
// Reads the details of songs whose rows were never drawn, on worker threads, so that a large add
// does not leave them to the drawing (a file opened on the window thread per row) and a sort by
// artist or album sorts filled fields. Rows on the screen go first. Each result is handed back to
// the window thread, which fills the record exactly as the row's first drawing would, unless the
// drawing got there first.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

#include "info/ModSongInfo.h"
#include "model/clsItem.h"

class frmPlayList;

class TagReadAhead : public QObject {
  Q_OBJECT
 public:
  // `records`: held while a record is filled (the database save's worker reads records under it).
  explicit TagReadAhead(std::mutex& records, QObject* parent = nullptr, int threads = 0);
  ~TagReadAhead() override;  // drops what is left and waits for the readers

  // Reads ahead every record of the page's full list that has no details yet (CUE tracks have
  // theirs): the rows on the screen first, then the others in list order.
  void Queue(frmPlayList& page);
  bool Idle() const;
  int Filled() const { return m_filled; }

 signals:
  // Every queued record has been read and handed back.
  void Finished();

 private:
  struct Job {
    std::weak_ptr<clsItem> item;
    const clsItem* key;  // the record's address when queued, for m_queued
    QString file;
    QString encoding;  // the one chosen for the file (its row menu), empty for none
  };
  struct Result {
    Job job;
    std::optional<clsItem> details;
  };

  void StartReaders();
  void Read();  // one reader: takes jobs until none is left
  void Deliver();

  std::mutex& m_records;
  QThreadPool m_pool;
  int m_threads;

  // Shared with the readers.
  mutable std::mutex m_mutex;
  std::deque<Job> m_jobs;
  // The capitals the last Queue asked for: a job is read as the option stands when a reader takes
  // it, so that a change followed by a Queue reaches what still waits.
  ModSongInfo::TagCase m_tagCase = ModSongInfo::TagCase::AsTagged;
  std::vector<Result> m_results;
  int m_reading = 0;   // readers at work
  int m_inFlight = 0;  // jobs taken and not yet handed back
  bool m_deliveryPosted = false;
  bool m_stop = false;

  // Window thread only.
  std::unordered_set<const clsItem*> m_queued;  // not yet handed back
  std::vector<QPointer<frmPlayList>> m_pages;   // pages whose rows may need drawing again
  int m_filled = 0;
};
