#pragma once
// The core of one playlist page: its tab index and caption, its view model, and the page
// operations that fill, import, export and empty it. The page window owns one of these and
// supplies the window side through the hooks (bulk-change bracket, the main window's search box).

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <utility>
#include <vector>

#include "model/clsListView.h"
#include "platform/AtomicFile.h"

class PlaylistPage {
 public:
  int Id = 0;     // tab index; -1 for the hidden page that collects deleted songs
  QString Title;  // tab caption
  clsListView List;
  // The folder a relative folder line of a playlist file is read against (the folder of
  // Setting.ini); the working folder when empty.
  QString ProgramFolder;
  // The folders the playlist follows: songs that appear under them are added, songs whose files
  // vanish from them leave (kept across restarts in a file of their own).
  QStringList WatchedFolders;

  // Window side of the bulk-change bracket; nothing when not set.
  std::function<void()> OnPopulationStart;
  std::function<void()> OnPopulationFinish;
  // Empties the main window's search box; without a window, the page's own filter is cleared.
  std::function<void()> OnEmptySearch;

  void PopuLationStart();
  void PopuLationFinish();
  void EmptySearch();

  // Appends (or inserts before `before`) a new record that holds only the path.
  void AddFile(const QString& path, int before = -1);
  // The folder command after its picker: every supported song below `folder`, breadth-first, a
  // folder's cue sheets giving their tracks in place of the files they describe.
  void AddMediaFolder(const QString& folder);
  // The same songs appended inside the caller's bulk-change bracket.
  void AddFolderSongs(const QString& folder);
  // The file command after its picker: playlist files are imported, everything else added.
  void AddMediaFiles(const QStringList& chosen);
  // Dropped paths: a playlist file first imports that file alone; otherwise folders are searched
  // and supported songs added, anything else ignored.
  void FilesDropped(const QStringList& paths);

  // Imports an M3U/M3U8, PLS or CUE file (inside the caller's bulk-change bracket).
  void AddPlayList(const QString& nFile);
  // Line processing of an M3U or PLS list read from `nFile`.
  void AddPlaylistLines(const QStringList& lines, const QString& nFile);
  void AddCueSheet(const QString& path);

  // The M3U8 export of the full list; paths under `folder` (compared exactly) are written
  // relative to it. Writes nothing for an empty list. True when the file was written; on a failed
  // write an existing file at `target` stays as it was.
  bool SaveList(const QString& target, const QString& folder, AtomicFile::Io* io = nullptr) const;
  static QByteArray ExportBytes(const clsListView& list, const QString& folder);

  // Empties the page as selecting every row and pressing Delete does: the rows go to `hidden`
  // (the hidden page), or are removed when there is none or this is the hidden page. The removal
  // can be taken back with UndoRemoval.
  void ClearFile(PlaylistPage* hidden = nullptr);

  // Removals that UndoRemoval can take back, newest last; older ones are forgotten beyond this.
  static constexpr size_t kUndoDepth = 32;
  // The records at these view rows, about to be removed: taken back later as one step. False
  // when nothing was remembered (no rows, or this is the hidden page).
  bool RememberRemoval(const std::vector<int>& rows);
  // Drops the newest remembered removal whose songs did not leave after all (a full target).
  void ForgetRefused();
  // Puts the songs of the newest remembered removal back at their full-list places, in their
  // order (the search is emptied first), and takes them out of `hidden`. The view rows they now
  // hold; empty when there was nothing to take back.
  std::vector<int> UndoRemoval(PlaylistPage* hidden = nullptr);
  size_t UndoCount() const { return m_removals.size(); }

 private:
  // What each add appends, at most `room` songs, without a change to any page: these run on a
  // thread of their own while the window goes on. Relative folder lines read against `programFolder`.
  static std::vector<ItemPtr> DroppedSongs(const QStringList& paths, int room, const QString& programFolder);
  static std::vector<ItemPtr> ChosenSongs(const QStringList& chosen, int room, const QString& programFolder);
  static std::vector<ItemPtr> PlaylistSongs(const QString& nFile, int room, const QString& programFolder);
  static std::vector<ItemPtr> LineSongs(const QStringList& lines, const QString& nFile, int room,
                                        const QString& programFolder);
  // The songs the list can still take.
  int Room() const;
  void Append(const std::vector<ItemPtr>& songs);

  struct Removal {
    std::vector<std::pair<int, ItemPtr>> rows;  // full-list position before the removal, ascending
    ItemPtr playing;                            // the page's playing song, when it was among them
  };
  std::deque<Removal> m_removals;
};
