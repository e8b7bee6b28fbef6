#pragma once
// The text side of playlist import: PLS entries and what one M3U/PLS line stands for.

#include <QString>
#include <QStringList>
#include <functional>

namespace ModPlaylistImport {

// The "web address" test: stream and web entries are not imported.
QString WebAddressPattern();

// Values of those of File1 ... FileN of section "playlist" that the file holds, in number order,
// N from NumberOfEntries. Nothing when the count is not at least 1.
QStringList ReadPlsEntries(const QString& path);

struct Entry {
  enum Kind { Skip, Folder, File } kind = Skip;
  QString path;
};
// One line of a list read from a file in `folder` (with its trailing "/"): comments, empty
// lines and web addresses are skipped; a folder is searched; an absolute path ("/..." or the
// drive form "C:\...") is taken unchanged; anything else is joined to `folder`, "\" read as "/".
// A line that names an existing path (`exists`) relative to `folder` is never a web address, and
// a folder there is searched when the line is no folder relative to `programFolder` (the folder
// of Setting.ini; the working folder when empty).
Entry ClassifyLine(const QString& line, const QString& folder,
                   const std::function<bool(const QString&)>& isFolder,
                   const std::function<bool(const QString&)>& exists = {},
                   const QString& programFolder = QString());

}  // namespace ModPlaylistImport
