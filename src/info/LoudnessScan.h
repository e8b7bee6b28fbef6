#pragma once
// Measures the loudness of many songs on worker threads: each song's own, and each album's over
// the songs of the scan that belong to it. Progress and the end are signalled
// on the thread that made the scan; a cancel stops every worker within one decoded block.

#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "audio/LoudnessMeter.h"

class LoudnessScan : public QObject {
  Q_OBJECT
 public:
  struct Song {
    QString path;
    QString album;  // songs with the same text form an album (AlbumGroup); empty for none
    // The album is the one the song's tags name, read on the worker (AlbumGroup of its folder).
    bool albumFromTags = false;
  };
  struct Outcome {
    std::optional<LoudnessMeter::Result> track;  // nothing when the song did not decode
    std::optional<LoudnessMeter::Result> album;
  };

  // `threads` 0: one per core, never more than the songs.
  explicit LoudnessScan(std::vector<Song> songs, int threads = 0, QObject* parent = nullptr);
  ~LoudnessScan() override;

  void Start();
  void Cancel();
  // Blocks until every worker ended (the end is still signalled from the event loop).
  void Wait();
  bool Cancelled() const { return m_cancel.load(); }
  int Total() const { return int(m_songs.size()); }
  int Done() const { return m_done.load(); }

  const std::vector<Song>& Songs() const { return m_songs; }
  // Filled once Finished was signalled (or Wait returned) without a cancel.
  const std::vector<Outcome>& Outcomes() const { return m_outcomes; }

  // The album of a song in a playlist: the songs of one folder with the same album name; empty
  // (no album) for a song whose tags name none.
  static QString AlbumGroup(const QString& path, const QString& albumName);

 signals:
  void Progress(int done, int total);
  void Finished(bool cancelled);

 private:
  void Work();
  void JoinAlbums();

  std::vector<Song> m_songs;
  std::vector<LoudnessMeter> m_meters;
  std::vector<Outcome> m_outcomes;
  int m_threadCount;
  std::vector<std::thread> m_threads;
  std::atomic<int> m_next{0}, m_done{0}, m_running{0};
  std::atomic<bool> m_cancel{false};
};
