#pragma once
// Playlists that follow folders: songs that appear under a playlist's folders are appended in the
// order a folder add gives them, songs whose files vanish leave it while their folder is there (a
// folder that is gone, or empty, is a drive unplugged: its songs stay), and a file renamed or
// moved keeps its row when its size and tags match. The folders are watched through inotify; a
// burst of changes becomes one update once the folders fall quiet. A tree with more folders than
// the system lets one program watch is looked at again periodically instead.

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <mutex>
#include <vector>

#include "info/ModSongInfo.h"

class PlaylistPage;

class FolderSync : public QObject {
  Q_OBJECT
 public:
  // How long the folders stay quiet before a change is taken up, and the longest a burst that
  // goes on is held back.
  static constexpr int kQuietMs = 250;
  static constexpr int kBurstMs = 1000;
  // A file written to less than this ago may still be arriving: it is taken at the next look.
  static constexpr int kSettleMs = 500;
  // The look at folders that are gone (a drive that may come back), and the periodic rescan of
  // trees too large to watch.
  static constexpr int kAbsentCheckMs = 2000;
  static constexpr int kRescanMs = 10000;

  // `pages`: the playlists in tab order, each with its WatchedFolders. `records`: held while a
  // record that other threads read is changed (may be null).
  explicit FolderSync(std::function<std::vector<PlaylistPage*>()> pages, std::mutex* records = nullptr,
                      QObject* parent = nullptr);
  ~FolderSync() override;
  // How a song's tags are read to tell a moved song by them: as its row was read (the window's
  // KeepTagCase, asked at each reading); the tags' own capitals until this is given.
  void SetTagCase(std::function<ModSongInfo::TagCase()> tagCase) { m_tagCase = std::move(tagCase); }

  // The folders to watch changed (a binding made or ended, a playlist gone): the watches follow,
  // and the playlists that follow folders are brought up to date.
  void Refresh();
  // Brings one playlist up to date now.
  void Sync(PlaylistPage* page);

  // More folders than may be watched: a rescan every RescanInterval() instead.
  bool Polling() const { return m_polling; }
  // The most folders watched at once; by default a share of the system's inotify limit.
  void SetWatchLimit(int folders) { m_watchLimit = folders; }
  int WatchLimit() const { return m_watchLimit; }
  void SetRescanInterval(int ms) { m_rescan.setInterval(ms); }
  int RescanInterval() const { return m_rescan.interval(); }
  int WatchedFolderCount() const { return int(m_watcher.directories().size()); }

  // What the system lets one user watch (fs.inotify.max_user_watches), 8192 when unknown.
  static int SystemWatchLimit();

 signals:
  // A playlist changed on its own: songs appended, dropped or moved to their new paths.
  void Synced(PlaylistPage* page, int added, int removed, int moved);

 private:
  void FolderChanged(const QString& folder);
  void TakeUp();
  void CheckAbsent();
  // Watches every folder of the followed trees (or goes over to the periodic rescan); true when
  // folders came into the watch that were not in it.
  bool UpdateWatches();
  void MarkDirty(const QString& folder);
  void MarkAllDirty();

  std::function<std::vector<PlaylistPage*>()> m_pages;
  std::mutex* m_records;
  std::function<ModSongInfo::TagCase()> m_tagCase;
  QFileSystemWatcher m_watcher;
  QTimer m_quiet, m_burst, m_settle, m_absent, m_rescan;
  QSet<PlaylistPage*> m_dirty;
  QHash<QString, QString> m_rootOf;  // watched folder -> the followed folder it lies in
  QSet<QString> m_absentRoots;       // followed folders gone or empty at the last look
  int m_watchLimit;
  bool m_polling = false;
  bool m_syncing = false;
};
