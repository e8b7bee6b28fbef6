#pragma once
// The command table of sonvale-cli. Each command registers itself from its own source file with
// a static CliRegistrar.

#include <QJsonValue>
#include <QStringList>
#include <functional>
#include <stdexcept>

class Settings;

// Thrown for a bad or unreadable input (exit 1) or wrong usage (exit 2).
struct CliError : std::runtime_error {
  int exitCode;
  CliError(int code, const QString& message) : std::runtime_error(message.toStdString()), exitCode(code) {}
};

struct CliCommand {
  QString name;   // "probe", or "db dump" for a two-word command
  QString usage;  // the arguments, as --help shows them
  // Runs with the arguments after the command's name; returns the JSON document to print.
  std::function<QJsonValue(const QStringList& args)> run;
};

void RegisterCliCommand(const CliCommand& command);

struct CliRegistrar {
  explicit CliRegistrar(const CliCommand& command) { RegisterCliCommand(command); }
};

// Wrong usage: exit 2.
[[noreturn]] void CliUsageError(const QString& message);
// Bad or unreadable input: exit 1.
[[noreturn]] void CliInputError(const QString& message);
// Makes a path given on the command line absolute against the caller's working folder.
QString CliAbsolutePath(const QString& path);
// The same for a file the command reads: a readable regular file, or exit 1.
QString CliReadableFile(const QString& path);
// The player's settings, read once before the command runs.
const Settings& CliSettings();
