#pragma once
// The core of one playlist page: its tab index and caption, its view model, and the page
// operations that fill, import, export and empty it. The page window owns one of these and
// supplies the window side through the hooks (bulk-change bracket, the main window's search box).

#include <QString>
#include <QStringList>
#include <functional>

#include "model/clsListView.h"

class PlaylistPage {
 public:
  int Id = 0;     // tab index; -1 for the hidden page that collects deleted songs
  QString Title;  // tab caption
  clsListView List;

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
  // relative to it. Writes nothing for an empty list. True when the file was written.
  bool SaveList(const QString& target, const QString& folder) const;
  static QByteArray ExportBytes(const clsListView& list, const QString& folder);

  // Empties the page as selecting every row and pressing Delete does: the rows go to `hidden`
  // (the hidden page), or are removed when there is none or this is the hidden page.
  void ClearFile(PlaylistPage* hidden = nullptr);
};
