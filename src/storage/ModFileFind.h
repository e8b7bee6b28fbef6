#pragma once
// File search by name pattern in one folder or a whole tree, and the path functions that split and
// join paths. The separator is "/".

#include <QString>
#include <QStringList>
#include <functional>

namespace ModFileFind {

// What one search found. Every search returns its own results, so a search started while another
// is letting events through cannot disturb the first one.
struct FindResult {
  QStringList FoundFiles;  // full paths, breadth-first
  // The start folder first, then every sub-folder in the order met; a folder reached again (a
  // link back up the tree, or a second link to it) is listed and walked only the first time.
  QStringList FoundFolders;
};

// One search visits at most this many folders.
constexpr int kMaxFolders = 32767;

// Called before every tenth folder of a recursive search so that the user interface can process
// its pending events. Nothing by default; the application installs its own.
void SetEventPump(std::function<void()> pump);

// Asked after each folder of a recursive search with what it found so far: true ends the search.
using FoundEnough = std::function<bool(const FindResult&)>;

// Breadth-first search. Each folder's entries, files and folders alike, are taken in name order:
// case ignored, then by code unit, digits not treated as numbers. `pattern` is matched against
// the whole file name with case ignored; an empty pattern matches every file. The search does not
// go into a folder of the kernel's own file systems (/proc, /sys and the like: their links lead
// round the whole tree, once for every process), though a start folder there is itself listed.
FindResult FindFiles(const QString& folder, const QString& pattern, bool recursive,
                     const FoundEnough& enough = {});
// Drops one trailing separator, then searches that folder only. `extensions` (ASCII, without
// the dot): a promise that `pattern` matches only names ending in one of them, which lets a
// search among thousands of other names pass over those without testing the pattern on each.
FindResult FindFilesInFolder(const QString& folder, const QString& pattern,
                             const QStringList& extensions = {});

// Whole-text test of "^" + pattern + "$"; mode 1 ignores letter case. An invalid pattern gives false.
bool RegexMatch(const QString& text, const QString& pattern, int mode);

QString AddBackslash(const QString& path);  // appends "/" unless there is one; "" gives "/"
// The path up to and with its last "/" (a trailing "/" is the only thing taken from a path that
// ends in one). A text with no separator has no folder and gives "".
QString FolderOf(const QString& path);
QString FileNameOf(const QString& path, bool withoutExtension = false);
QString ExtensionOf(const QString& path);  // after the last "."; the whole text when there is none
QString CombinePath(const QString& folder, const QString& name);
bool IsFolder(const QString& path);
bool FileExists(const QString& path);
// What one stat of `path` (links followed) finds there.
enum class PathKind { Missing, Folder, File, Other };
PathKind KindOf(const QString& path);

// ".*\.(" + the audio library's supported extensions + ")".
QString AudioFilePattern();
// ".*\.(m3u|m3u8|pls|cue)"
QString PlaylistFilePattern();

}  // namespace ModFileFind
