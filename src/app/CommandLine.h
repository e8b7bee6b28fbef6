#pragma once
// The player's command line: `sonvale [--help] [--version] [PATH...]`. Paths are made absolute
// against the caller's working folder, since the player changes folder at start-up.

#include <QString>
#include <QStringList>

class CommandLine {
 public:
  enum class Action { Run, Help, Version, Error };

  // `arguments` without the program name; `workingFolder` is the caller's.
  static CommandLine Parse(const QStringList& arguments, const QString& workingFolder);
  // "NAME VERSION", one line.
  static QString VersionLine(const QString& program);
  static QString HelpText();

  Action action = Action::Run;
  QStringList paths;  // absolute, in the order given
  QString error;      // Error: the line to print
};
