#include "app/FolderSync.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "info/ModSongInfo.h"
#include "storage/FolderSongs.h"
#include "storage/ModFileFind.h"
#include "storage/PlaylistPage.h"

namespace {

QString Clean(const QString& folder) {
  QString c = QDir::cleanPath(folder);
  while (c.size() > 1 && c.endsWith(QLatin1Char('/'))) c.chop(1);
  return c;
}

// A folder that is there and holds something: an empty mount point is a drive not mounted.
bool Present(const QString& root) {
  const QFileInfo info(root);
  return info.isDir() && !QDir(root).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

bool Under(const QString& file, const QString& root) {
  return file.size() > root.size() + 1 && file.startsWith(root) && file.at(root.size()) == QLatin1Char('/');
}

// The same song under another name: the tags and the length a rename keeps. A song without a
// title is named after its file, and so takes the new name's.
bool SameSong(const clsItem& row, const QString& oldFile, const clsItem& read, const QString& newFile) {
  const bool untitled = row.Title == ModFileFind::FileNameOf(oldFile, true) &&
                        read.Title == ModFileFind::FileNameOf(newFile, true);
  return (row.Title == read.Title || untitled) && row.Artist == read.Artist && row.Album == read.Album &&
         row.Track == read.Track && row.Time == read.Time;
}

}  // namespace

FolderSync::FolderSync(std::function<std::vector<PlaylistPage*>()> pages, std::mutex* records,
                       QObject* parent)
    : QObject(parent), m_pages(std::move(pages)), m_records(records), m_watchLimit(SystemWatchLimit() / 2) {
  m_quiet.setSingleShot(true);
  m_quiet.setInterval(kQuietMs);
  m_burst.setSingleShot(true);
  m_burst.setInterval(kBurstMs);
  m_settle.setSingleShot(true);
  m_settle.setInterval(kSettleMs);
  m_absent.setInterval(kAbsentCheckMs);
  m_rescan.setInterval(kRescanMs);
  connect(&m_quiet, &QTimer::timeout, this, &FolderSync::TakeUp);
  connect(&m_burst, &QTimer::timeout, this, &FolderSync::TakeUp);
  connect(&m_settle, &QTimer::timeout, this, &FolderSync::TakeUp);
  connect(&m_absent, &QTimer::timeout, this, &FolderSync::CheckAbsent);
  connect(&m_rescan, &QTimer::timeout, this, [this] {
    MarkAllDirty();
    TakeUp();
  });
  connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderSync::FolderChanged);
}

FolderSync::~FolderSync() = default;

int FolderSync::SystemWatchLimit() {
  QFile f(QStringLiteral("/proc/sys/fs/inotify/max_user_watches"));
  bool ok = false;
  const int n = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt(&ok) : 0;
  return ok && n > 0 ? n : 8192;
}

void FolderSync::Refresh() {
  UpdateWatches();
  MarkAllDirty();
  TakeUp();
}

bool FolderSync::UpdateWatches() {
  QSet<QString> roots;
  for (PlaylistPage* page : m_pages())
    for (const QString& f : page->WatchedFolders) roots.insert(Clean(f));
  QHash<QString, QString> rootOf;
  m_absentRoots.clear();
  bool tooMany = false;
  for (const QString& root : roots) {
    // A drive mounted on an empty folder makes no event in the folder underneath: such a folder
    // is looked at like one that is gone.
    if (!Present(root)) m_absentRoots.insert(root);
    if (!QFileInfo(root).isDir()) continue;
    rootOf.insert(root, root);
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext() && !tooMany) {
      rootOf.insert(it.next(), root);
      tooMany = rootOf.size() > m_watchLimit;
    }
    if (tooMany) break;
  }
  const QStringList watchedList = m_watcher.directories();
  const QSet<QString> watched(watchedList.cbegin(), watchedList.cend());
  bool grew = false;
  if (!tooMany) {
    QStringList gone, added;
    for (const QString& d : watchedList)
      if (!rootOf.contains(d)) gone << d;
    for (auto it = rootOf.cbegin(); it != rootOf.cend(); ++it)
      if (!watched.contains(it.key())) added << it.key();
    if (!gone.isEmpty()) m_watcher.removePaths(gone);
    // The system refuses watches beyond its limit: then the whole tree is looked at periodically.
    tooMany = !added.isEmpty() && !m_watcher.addPaths(added).isEmpty();
    grew = !added.isEmpty() && !watched.isEmpty();
  }
  if (tooMany) {
    if (!m_watcher.directories().isEmpty()) m_watcher.removePaths(m_watcher.directories());
    if (!m_rescan.isActive()) m_rescan.start();
  } else {
    m_rescan.stop();
  }
  m_polling = tooMany;
  m_rootOf = std::move(rootOf);
  if (m_absentRoots.isEmpty())
    m_absent.stop();
  else if (!m_absent.isActive())
    m_absent.start();
  return grew;
}

void FolderSync::MarkDirty(const QString& folder) {
  // Every playlist whose folders hold it: one playlist may follow a folder inside another's.
  for (PlaylistPage* page : m_pages())
    for (const QString& f : page->WatchedFolders)
      if (const QString root = Clean(f); folder == root || Under(folder, root)) m_dirty.insert(page);
}

void FolderSync::MarkAllDirty() {
  for (PlaylistPage* page : m_pages())
    if (!page->WatchedFolders.isEmpty()) m_dirty.insert(page);
}

void FolderSync::FolderChanged(const QString& folder) {
  if (!m_rootOf.contains(folder)) return;
  MarkDirty(folder);
  m_quiet.start();
  if (!m_burst.isActive()) m_burst.start();
}

void FolderSync::CheckAbsent() {
  for (const QString& root : std::as_const(m_absentRoots))
    if (Present(root)) {
      Refresh();  // the drive is back
      return;
    }
}

void FolderSync::TakeUp() {
  m_quiet.stop();
  m_burst.stop();
  m_settle.stop();
  // Only the pages still there: one may have been deleted since its folder changed.
  QSet<PlaylistPage*> dirty;
  dirty.swap(m_dirty);
  for (PlaylistPage* page : m_pages())
    if (dirty.contains(page)) Sync(page);
  // Folders made since the watches were set may have been filled before they were watched.
  if (UpdateWatches()) {
    MarkAllDirty();
    m_quiet.start();
  }
}

void FolderSync::Sync(PlaylistPage* page) {
  if (!page || page->WatchedFolders.isEmpty()) return;
  if (m_syncing) {  // a folder search let events through: the change is taken up after this one
    m_dirty.insert(page);
    m_quiet.start();
    return;
  }
  m_syncing = true;
  QStringList present;
  for (const QString& f : page->WatchedFolders)
    if (const QString root = Clean(f); Present(root) && !present.contains(root)) present << root;
  std::vector<ItemPtr> found;
  QSet<QString> foundFiles;
  for (const QString& root : present)
    for (ItemPtr& song : FolderSongs::Collect(root)) {
      foundFiles.insert(song->File);
      found.push_back(std::move(song));
    }

  clsListView& list = page->List;
  clsArray& full = list.FullArray();
  QSet<QString> have;
  have.reserve(full.Count());
  std::vector<int> vanished;  // keys
  for (int i = 0; i < full.Count(); ++i) {
    const ItemPtr& e = full.ItemRef(i);
    const QString file = e->File;
    have.insert(file);
    if (foundFiles.contains(file)) continue;
    if (std::any_of(present.cbegin(), present.cend(), [&](const QString& r) { return Under(file, r); }) &&
        !QFileInfo::exists(file))
      vanished.push_back(full.keyByIndex(i));
  }

  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  bool waiting = false;
  std::vector<ItemPtr> fresh;
  for (ItemPtr& song : found) {
    const QString file = song->File;
    if (have.contains(file)) continue;
    const QFileInfo info(file);
    // Still being written, perhaps: the whole change waits, so that a burst stays one update
    // and a file moved by copying is not taken for a song that went and another that came.
    // (A time ahead of the clock is a copied time, not a write in progress.)
    const qint64 age = now - info.lastModified().toMSecsSinceEpoch();
    if (age >= 0 && age < kSettleMs) waiting = true;
    fresh.push_back(std::move(song));
  }
  if (waiting) {
    m_syncing = false;
    m_dirty.insert(page);
    m_settle.start();
    return;
  }
  // A file that went and a file that came with the same size and tags: one song, moved.
  int moved = 0;
  for (ItemPtr& song : fresh) {
    if (song->Cue || vanished.empty()) continue;
    const QString file = song->File;
    const qint64 size = QFileInfo(file).size();
    std::optional<std::optional<clsItem>> read;
    for (auto k = vanished.begin(); k != vanished.end(); ++k) {
      const ItemPtr e = full.itemByKey(*k);
      if (e->Cue) continue;
      bool same;
      if (e->Tag) {
        if (e->FileSize != size) continue;
        if (!read)
          read = ModSongInfo::ReadDetails(file, m_tagCase ? m_tagCase() : ModSongInfo::TagCase::AsTagged);
        same = read->has_value() && SameSong(*e, e->File, **read, file);
      } else {  // never read: only its name is known
        same = QFileInfo(e->File).fileName() == QFileInfo(file).fileName();
      }
      if (!same) continue;
      {
        std::unique_lock<std::mutex> lock;
        if (m_records) lock = std::unique_lock(*m_records);
        e->File = file;
      }
      vanished.erase(k);
      song.reset();
      ++moved;
      break;
    }
  }
  fresh.erase(std::remove(fresh.begin(), fresh.end(), nullptr), fresh.end());

  int added = 0, removed = 0;
  if (!vanished.empty() || !fresh.empty()) {
    // The changes are made on the whole list; a search shows its rows again afterwards.
    const QString filter = list.P_Filtered();
    page->PopuLationStart();
    if (!filter.isEmpty()) list.P_Filter(QString());
    for (int key : vanished) {
      if (list.Playing() == key) list.SetPlaying(-1);  // it may play on, no longer in the list
      list.ArrRemove(list.indexByKey(key));
      ++removed;
    }
    for (const ItemPtr& song : fresh) {
      if (!list.ArrAdd(song, -1)) break;  // the list is full
      ++added;
    }
    if (!filter.isEmpty()) list.P_Filter(filter);
    page->PopuLationFinish();
  }
  m_syncing = false;
  if (added || removed || moved) emit Synced(page, added, removed, moved);
}
