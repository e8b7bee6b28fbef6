#include "storage/ModPlaylistImport.h"

#include <QDir>
#include <QMap>
#include <QRegularExpression>

#include "platform/IniFile.h"
#include "platform/ModSetting.h"
#include "platform/RawName.h"
#include "storage/ModFileFind.h"

namespace ModPlaylistImport {

namespace {

QString TrimSpaces(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return s.mid(b, e - b);
}

// A character that a multi-line pattern may take for the end of a line, under any of the
// pattern library's newline conventions.
bool HasLineBreak(const QString& s) {
  for (const QChar c : s) {
    const char16_t u = c.unicode();
    if ((u >= 0x0a && u <= 0x0d) || u == 0x85 || u == 0x2028 || u == 0x2029) return true;
  }
  return false;
}

}  // namespace

QString WebAddressPattern() {
  return QStringLiteral(
      "((http|ftp)://)?(([0-9]{1,3}\\.){3}[0-9]{1,3}|(www\\.)?[^ /\\\\]+\\.[a-z]{2,})(:[0-9]{1,5})?(/[^ "
      "]*)?");
}

QStringList ReadPlsEntries(const QString& path) {
  const IniFile ini = IniFile::Load(path);
  const QString section = QStringLiteral("playlist");
  // Rounded, halves to even, as every count read from an INI file is.
  const int n = ModSetting::LeadingInt(ini.Value(section, QStringLiteral("NumberOfEntries")));
  if (n < 1) return {};
  // One pass over the keys the file holds: a count far above them (2147483647 in a three-line
  // file) costs nothing. "File" + the number as written by a decimal formatter, so "File01" is
  // not File1; keys outside 1 ... n are not entries.
  QMap<int, QString> byNumber;
  for (const auto& [key, value] : ini.Entries(section)) {
    if (!key.startsWith(QLatin1String("file")) || key.size() < 5 || key.size() > 14) continue;
    const QStringView digits = QStringView(key).mid(4);
    if (digits.front() == u'0') continue;
    bool ok = false;
    const qint64 k = digits.toLongLong(&ok);
    if (!ok || k < 1 || k > n || digits.size() != QString::number(k).size()) continue;
    byNumber.insert(int(k), value);
  }
  return byNumber.values();
}

Entry ClassifyLine(const QString& line, const QString& folder,
                   const std::function<bool(const QString&)>& isFolder,
                   const std::function<bool(const QString&)>& exists, const QString& programFolder) {
  Entry e;
  const QString text = TrimSpaces(line);
  if (text.isEmpty()) return e;
  // These tests run on every line of a list: compiled once, not once per line. Like every
  // pattern test they are multi-line, so a line that still holds a bare line feed (a list with
  // CR LF elsewhere) is a comment when any of its parts is one.
  static const QRegularExpression comment(QStringLiteral("^#.*$"), QRegularExpression::CaseInsensitiveOption |
                                                                       QRegularExpression::MultilineOption);
  // One line of ASCII-led text is told apart by its first characters alone, as the patterns
  // would; anything else (a line break, or a first letter that matches [a-z] only by its case
  // folding, such as U+017F) asks the patterns.
  const bool plain = text[0].unicode() < 0x80 && !HasLineBreak(text);
  if (plain ? text[0] == QLatin1Char('#') : comment.match(text).hasMatch()) return e;
  static const QRegularExpression web(
      QStringLiteral("^") + WebAddressPattern() + QStringLiteral("$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
  static const QRegularExpression driveForm(
      QStringLiteral("^[a-zA-Z]:\\\\.*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
  // A file: address (how names that are not UTF-8 are written) stands for its path. The first
  // letter is told first: the comparison that ignores case costs more than a line's other tests.
  if ((text[0] == u'f' || text[0] == u'F') && text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
    const QString path = RawName::FromFileUrl(text);
    if (path.isEmpty()) return e;
    e.kind = isFolder && isFolder(path) ? Entry::Folder : Entry::File;
    e.path = path;
    return e;
  }
  const bool absolute = text.startsWith(QLatin1Char('/'));
  const bool drive = plain ? text.size() >= 3 && text[0].isLetter() && text[1] == QLatin1Char(':') &&
                                 text[2] == QLatin1Char('\\')
                           : driveForm.match(text).hasMatch();
  QString relative = text;
  if (!absolute && !drive) relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString besideList = folder + relative;
  // "bonus.ogg" has the shape of a host name; when it stands beside the list it is a song.
  if (web.match(text).hasMatch() && (absolute || drive || !exists || !exists(besideList))) return e;
  // A folder line is taken as it stands, so a relative one is relative to the program's folder;
  // its songs are added with full paths. Failing that, a folder beside the list is searched
  // rather than added as if it were a song.
  const QString asFolder = absolute || programFolder.isEmpty() ? relative : programFolder + u'/' + relative;
  if (isFolder && isFolder(asFolder)) {
    e.kind = Entry::Folder;
    e.path = absolute || !programFolder.isEmpty() ? asFolder : QDir::current().absoluteFilePath(relative);
    return e;
  }
  if (!absolute && !drive && isFolder && isFolder(besideList)) {
    e.kind = Entry::Folder;
    e.path = besideList;
    return e;
  }
  e.kind = Entry::File;
  e.path = absolute || drive ? text : besideList;
  return e;
}

}  // namespace ModPlaylistImport
