#pragma once
// The text side of playlist import: PLS entries and what one M3U/PLS line stands for.

#include <QString>
#include <QStringList>
#include <functional>

namespace ModPlaylistImport {

// Counts above this are taken as this many entries: a damaged count such as 2147483647 would
// otherwise make the import look up two thousand million keys that cannot all be there.
constexpr int kMaxPlsEntries = 100000;

// The "web address" test: stream and web entries are not imported.
QString WebAddressPattern();

// Values of File1 ... FileN of section "playlist", N from NumberOfEntries; missing keys give
// empty lines. Nothing when the count is not at least 1.
QStringList ReadPlsEntries(const QString& path);

struct Entry {
  enum Kind { Skip, Folder, File } kind = Skip;
  QString path;
};
// One line of a list read from a file in `folder` (with its trailing "/"): comments, empty
// lines and web addresses are skipped; a folder is searched; an absolute path ("/..." or the
// drive form "C:\...") is taken unchanged; anything else is joined to `folder`, "\" read as "/".
Entry ClassifyLine(const QString& line, const QString& folder,
                   const std::function<bool(const QString&)>& isFolder);

}  // namespace ModPlaylistImport
