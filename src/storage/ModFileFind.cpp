#include "storage/ModFileFind.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cstring>
#include <vector>

#include "audio/ModBass.h"
#include "platform/RawName.h"

namespace ModFileFind {

namespace {

std::function<void()>& EventPump() {
  static std::function<void()> pump;
  return pump;
}

QRegularExpression MakeRegex(const QString& pattern, int mode) {
  QRegularExpression::PatternOptions options = QRegularExpression::MultilineOption;
  if (mode == 1) options |= QRegularExpression::CaseInsensitiveOption;
  return QRegularExpression(QLatin1Char('^') + pattern + QLatin1Char('$'), options);
}

// The one shared expression object: rebuilt only when the pattern or the mode changes, because
// the same few patterns are tested over and over (every file name of a search, every playlist line).
const QRegularExpression& SharedRegExp(const QString& pattern, int mode) {
  thread_local QString lastPattern;
  thread_local int lastMode = -1;
  thread_local QRegularExpression re;
  const int m = mode == 1 ? 1 : 0;
  if (m != lastMode || pattern != lastPattern) {
    re = MakeRegex(pattern, m);
    re.optimize();
    lastPattern = pattern;
    lastMode = m;
  }
  return re;
}

// The order the player's home platform listed a folder in: names compared with case ignored
// (each code unit in upper case, as that file system collates them), ties broken by code unit.
// Digits are plain characters, so "10" comes before "9".
struct ListedEntry {
  QString name;
  QString key;  // `name` in upper case, code unit by code unit
  bool folder;
  bool link;
};

QString CollationKey(const QString& name) {
  QString key = name;
  for (QChar& c : key) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
      if (u >= 'a' && u <= 'z') c = QChar(char16_t(u - 'a' + 'A'));
    } else if (!c.isSurrogate()) {
      c = c.toUpper();
    }
  }
  return key;
}

bool ListedBefore(const ListedEntry& a, const ListedEntry& b) {
  const int byCase = a.key.compare(b.key);
  return byCase != 0 ? byCase < 0 : a.name < b.name;
}

// The real folder behind a path, so that a link back up the tree is not walked again.
QString RealFolder(const QString& path) {
  char buffer[PATH_MAX];
  if (!::realpath(RawName::ToBytes(path).constData(), buffer)) return path;
  return RawName::FromBytes(buffer);
}

// The walk's queue: every folder as the caller will see it and as the real folder behind it.
struct Queue {
  QStringList& folders;
  QStringList real;
  QSet<QString> queued;  // real folders already in the queue
};

// False only for a name that cannot end in "." and one of `extensions` (lower-case ASCII, case
// ignored): one of printable ASCII alone that ends otherwise. Anything else is left to the pattern.
bool MayEndIn(const char* raw, const QList<QByteArray>& extensions) {
  const std::size_t n = std::strlen(raw);
  for (std::size_t i = 0; i < n; ++i)
    if (static_cast<unsigned char>(raw[i]) < 0x20 || static_cast<unsigned char>(raw[i]) >= 0x7F) return true;
  const char* dot = std::strrchr(raw, '.');
  if (!dot) return false;
  const std::size_t length = n - std::size_t(dot + 1 - raw);
  for (const QByteArray& e : extensions)
    if (std::size_t(e.size()) == length && ::strncasecmp(dot + 1, e.constData(), length) == 0) return true;
  return false;
}

// The kernel's views of itself: no songs, and links into every process's root and working folder.
bool IsKernelFileSystem(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  switch (static_cast<unsigned long>(fs.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case PSTOREFS_MAGIC:
    case EFIVARFS_MAGIC:
    case SELINUX_MAGIC:
      return true;
    default:
      return false;
  }
}

// `re` null: every file matches; `re` invalid: none does, though the folders are still walked.
// `extensions`: when not empty, the pattern matches no name that ends otherwise, so those names
// are passed over before they are even converted.
// A sub-folder whose real folder is queued already (a link back up the tree) is not queued again.
void ScanFolder(int index, const QRegularExpression* re, const QList<QByteArray>& extensions,
                FindResult& result, Queue& queue) {
  // Copies: queueing appends to the lists and may move their elements.
  const QString folder = queue.folders.at(index), realFolder = queue.real.at(index);
  std::vector<ListedEntry> entries;
  // The directory stream itself: its entry types tell folders from files without a look-up for
  // anything but links, which is most of the time of a walk over thousands of songs.
  DIR* dir = ::opendir(folder.isEmpty() ? "." : RawName::ToBytes(folder).constData());
  if (!dir) return;
  const int fd = ::dirfd(dir);
  // Found below the start (a link to /proc, or / walked): not gone into. As the start itself:
  // its own files only.
  const bool kernel = IsKernelFileSystem(fd);
  if (kernel && index > 0) {
    ::closedir(dir);
    return;
  }
  while (const dirent* d = ::readdir(dir)) {
    const char* raw = d->d_name;
    if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0))) continue;
    bool link = d->d_type == DT_LNK;
    bool isFolder = d->d_type == DT_DIR;
    if (link || d->d_type == DT_UNKNOWN) {
      struct stat st {};
      // A link counts as what it leads to; a broken one is a file.
      isFolder = ::fstatat(fd, raw, &st, 0) == 0 && S_ISDIR(st.st_mode);
      if (!link) link = ::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
    }
    if (!isFolder && !extensions.isEmpty() && !MayEndIn(raw, extensions)) continue;
    const QString name = RawName::FromBytes(raw);
    // A file the pattern refuses is dropped before the sort: a search for a folder's pictures
    // among thousands of songs then orders only the few names it keeps.
    if (!isFolder && re && !(re->isValid() && re->match(name).hasMatch())) continue;
    entries.push_back({name, CollationKey(name), isFolder, link});
  }
  ::closedir(dir);
  std::sort(entries.begin(), entries.end(), ListedBefore);
  for (const ListedEntry& e : entries) {
    const QString path = CombinePath(folder, e.name);
    if (e.folder) {
      if (kernel) continue;
      // Below a real folder only a link can lead somewhere else: the others need no look-up.
      const QString real = e.link ? RealFolder(path) : CombinePath(realFolder, e.name);
      if (!queue.queued.contains(real)) {
        queue.queued.insert(real);
        queue.folders.append(path);
        queue.real.append(real);
      }
    } else {
      result.FoundFiles.append(path);
    }
  }
}

}  // namespace

void SetEventPump(std::function<void()> pump) { EventPump() = std::move(pump); }

namespace {

FindResult Find(const QString& folder, const QString& pattern, bool recursive,
                const QList<QByteArray>& extensions, const FoundEnough& enough) {
  FindResult result;
  result.FoundFolders.append(folder);
  QRegularExpression re;
  if (!pattern.isEmpty()) {
    re = MakeRegex(pattern, 1);
    if (re.isValid()) re.optimize();
  }
  const QRegularExpression* matcher = pattern.isEmpty() ? nullptr : &re;
  Queue queue{result.FoundFolders, {RealFolder(folder)}, {}};
  queue.queued.insert(queue.real.first());
  ScanFolder(0, matcher, extensions, result, queue);
  if (!recursive) return result;
  // n counts folders from 1 as the start folder; the list grows while it is walked.
  for (int n = 2; n <= result.FoundFolders.size() && n <= kMaxFolders; ++n) {
    if (enough && enough(result)) break;
    if (n % 10 == 0 && EventPump()) EventPump()();
    ScanFolder(n - 1, matcher, extensions, result, queue);
  }
  return result;
}

}  // namespace

FindResult FindFiles(const QString& folder, const QString& pattern, bool recursive,
                     const FoundEnough& enough) {
  return Find(folder, pattern, recursive, {}, enough);
}

FindResult FindFilesInFolder(const QString& folder, const QString& pattern, const QStringList& extensions) {
  QString f = folder;
  if (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  QList<QByteArray> ascii;
  for (const QString& e : extensions) ascii.append(e.toLatin1().toLower());
  return Find(f, pattern, false, ascii, {});
}

bool RegexMatch(const QString& text, const QString& pattern, int mode) {
  const QRegularExpression& re = SharedRegExp(pattern, mode);
  if (!re.isValid()) return false;
  return re.match(text).hasMatch();
}

QString AddBackslash(const QString& path) {
  if (path.endsWith(QLatin1Char('/'))) return path;
  return path + QLatin1Char('/');
}

QString FolderOf(const QString& path) {
  // Everything after the last separator is the file part, so a trailing separator is all that
  // goes from "/music/album/".
  const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
  if (cut < 0) return QString();
  return path.left(cut + 1);
}

QString FileNameOf(const QString& path, bool withoutExtension) {
  QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
  if (withoutExtension) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0) name.truncate(dot);
  }
  return name;
}

QString ExtensionOf(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('.')) + 1); }

QString CombinePath(const QString& folder, const QString& name) {
  if (name.isEmpty()) return folder;
  if (folder.isEmpty() || name.startsWith(QLatin1Char('/'))) return name;
  return AddBackslash(folder) + name;
}

// One stat, asked for every line of an imported list: a QFileInfo would cost as much again.
bool IsFolder(const QString& path) { return KindOf(path) == PathKind::Folder; }

PathKind KindOf(const QString& path) {
  if (path.isEmpty() || path.contains(QChar(u'\0'))) return PathKind::Missing;
  struct stat st;
  if (::stat(RawName::ToBytes(path).constData(), &st) != 0) return PathKind::Missing;
  if (S_ISDIR(st.st_mode)) return PathKind::Folder;
  return S_ISREG(st.st_mode) ? PathKind::File : PathKind::Other;
}

bool FileExists(const QString& path) {
  struct stat st;
  return !path.isEmpty() && ::stat(RawName::ToBytes(path).constData(), &st) == 0;
}

QString AudioFilePattern() {
  return QStringLiteral(".*\\.(") + ModBass::SupportedExtPattern + QLatin1Char(')');
}

QString PlaylistFilePattern() { return QStringLiteral(".*\\.(m3u|m3u8|pls|cue)"); }

}  // namespace ModFileFind
