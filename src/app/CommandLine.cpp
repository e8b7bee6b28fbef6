#include "app/CommandLine.h"

#include <QDir>
#include <QUrl>

#include "platform/RawName.h"

CommandLine CommandLine::Parse(const QStringList& arguments, const QString& workingFolder) {
  CommandLine out;
  bool options = true;
  for (const QString& a : arguments) {
    if (options && a == QLatin1String("--")) {
      options = false;
    } else if (options && (a == QLatin1String("--help") || a == QLatin1String("-h"))) {
      out.action = Action::Help;
    } else if (options && a == QLatin1String("--version")) {
      if (out.action != Action::Help) out.action = Action::Version;
    } else if (options && a.size() > 1 && a.startsWith(QLatin1Char('-'))) {
      // Help and version still win over a wrong option given beside them.
      if (out.action == Action::Run) {
        out.action = Action::Error;
        out.error = QStringLiteral("sonvale: unknown option %1 (see --help)").arg(a);
      }
    } else if (!a.isEmpty()) {
      // A file manager may hand over URIs even for %F.
      const QString path =
          a.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ? RawName::FromFileUrl(a) : a;
      if (!path.isEmpty()) out.paths << QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path));
    }
  }
  return out;
}

QString CommandLine::VersionLine(const QString& program) {
  return program + QLatin1Char(' ') + QStringLiteral(SV_VERSION);
}

QString CommandLine::HelpText() {
  return QStringLiteral(
      "usage: sonvale [--help] [--version] [PATH...]\n"
      "\n"
      "Plays music. Each PATH (a song, a folder, an M3U, M3U8 or PLS playlist, a cue sheet) is\n"
      "added to the active playlist as a drop of those paths adds it, and the first song added\n"
      "plays. With a player already running on the same data folder, the paths go to it.\n"
      "\n"
      "  -h, --help     show this text\n"
      "      --version  show the version\n");
}
