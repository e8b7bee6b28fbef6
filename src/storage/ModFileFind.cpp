#include "storage/ModFileFind.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>

#include "audio/ModBass.h"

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

// `re` null: every file matches; `re` invalid: none does, though the folders are still walked.
void ScanFolder(const QString& folder, const QRegularExpression* re, FindResult& result) {
  QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
  while (it.hasNext()) {
    it.next();
    const QFileInfo info = it.fileInfo();
    const QString name = info.fileName();
    if (info.isDir()) {
      result.FoundFolders.append(CombinePath(folder, name));
    } else if (!re || (re->isValid() && re->match(name).hasMatch())) {
      result.FoundFiles.append(CombinePath(folder, name));
    }
  }
}

}  // namespace

void SetEventPump(std::function<void()> pump) { EventPump() = std::move(pump); }

FindResult FindFiles(const QString& folder, const QString& pattern, bool recursive) {
  FindResult result;
  result.FoundFolders.append(folder);
  QRegularExpression re;
  if (!pattern.isEmpty()) {
    re = MakeRegex(pattern, 1);
    if (re.isValid()) re.optimize();
  }
  const QRegularExpression* matcher = pattern.isEmpty() ? nullptr : &re;
  ScanFolder(folder, matcher, result);
  if (!recursive) return result;
  // n counts folders from 1 as the start folder; the list grows while it is walked.
  for (int n = 2; n <= result.FoundFolders.size() && n <= kMaxFolders; ++n) {
    if (n % 10 == 0 && EventPump()) EventPump()();
    // A copy: scanning appends to the list and may move its elements.
    const QString folder = result.FoundFolders.at(n - 1);
    ScanFolder(folder, matcher, result);
  }
  return result;
}

FindResult FindFilesInFolder(const QString& folder, const QString& pattern) {
  QString f = folder;
  if (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  return FindFiles(f, pattern, false);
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

bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

bool FileExists(const QString& path) { return !path.isEmpty() && QFileInfo::exists(path); }

QString AudioFilePattern() {
  return QStringLiteral(".*\\.(") + ModBass::SupportedExtPattern + QLatin1Char(')');
}

QString PlaylistFilePattern() { return QStringLiteral(".*\\.(m3u|m3u8|pls|cue)"); }

}  // namespace ModFileFind
