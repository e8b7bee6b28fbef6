#include "storage/ModPlaylistImport.h"

#include <QDir>
#include <QRegularExpression>

#include "platform/ModSetting.h"
#include "storage/ModFileFind.h"

namespace ModPlaylistImport {

namespace {

QString TrimSpaces(const QString& s) {
  qsizetype b = 0, e = s.size();
  while (b < e && s[b] == QLatin1Char(' ')) ++b;
  while (e > b && s[e - 1] == QLatin1Char(' ')) --e;
  return s.mid(b, e - b);
}

}  // namespace

QString WebAddressPattern() {
  return QStringLiteral(
      "((http|ftp)://)?(([0-9]{1,3}\\.){3}[0-9]{1,3}|(www\\.)?[^ /\\\\]+\\.[a-z]{2,})(:[0-9]{1,5})?(/[^ "
      "]*)?");
}

QStringList ReadPlsEntries(const QString& path) {
  const QString count =
      ModSetting::IniRead(QStringLiteral("playlist"), QStringLiteral("NumberOfEntries"), QString(), path);
  // Rounded, halves to even, as every count read from an INI file is.
  const int n = ModSetting::LeadingInt(count);
  if (n < 1) return {};
  const int entries = n > kMaxPlsEntries ? kMaxPlsEntries : n;
  QStringList lines;
  lines.reserve(entries);
  for (int k = 1; k <= entries; ++k)
    lines.append(ModSetting::IniRead(QStringLiteral("playlist"), QStringLiteral("File") + QString::number(k),
                                     QString(), path));
  return lines;
}

Entry ClassifyLine(const QString& line, const QString& folder,
                   const std::function<bool(const QString&)>& isFolder) {
  Entry e;
  const QString text = TrimSpaces(line);
  if (text.isEmpty()) return e;
  // These tests run on every line of a list: compiled once, not once per line. Like every
  // pattern test they are multi-line, so a line that still holds a bare line feed (a list with
  // CR LF elsewhere) is a comment when any of its parts is one.
  static const QRegularExpression comment(QStringLiteral("^#.*$"), QRegularExpression::CaseInsensitiveOption |
                                                                       QRegularExpression::MultilineOption);
  if (comment.match(text).hasMatch()) return e;
  static const QRegularExpression web(
      QStringLiteral("^") + WebAddressPattern() + QStringLiteral("$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
  static const QRegularExpression driveForm(
      QStringLiteral("^[a-zA-Z]:\\\\.*$"),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::MultilineOption);
  if (web.match(text).hasMatch()) return e;
  const bool absolute = text.startsWith(QLatin1Char('/'));
  const bool drive = driveForm.match(text).hasMatch();
  QString relative = text;
  if (!absolute && !drive) relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
  // A folder line is taken as it stands, so a relative one is relative to the working folder
  // (the program's folder); its songs are added with full paths.
  if (isFolder && isFolder(relative)) {
    e.kind = Entry::Folder;
    e.path = absolute ? relative : QDir::current().absoluteFilePath(relative);
    return e;
  }
  e.kind = Entry::File;
  e.path = absolute || drive ? text : folder + relative;
  return e;
}

}  // namespace ModPlaylistImport
