// sonvale-cli: the player's own code for scripts, batch work and tests. One JSON document on
// stdout; a bad input prints one line on stderr and exits 1, wrong usage exits 2.
//
// The commands live in a module that the small start-up program loads only when a command is to
// run (launcher/), so that --help and wrong usage do not map the eighty libraries the player's
// code brings along.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "CliCommand.h"
#include "CliUsage.h"
#include "app/CommandLine.h"
#include "app/DataFolders.h"
#include "app/Settings.h"
#include "platform/LegacyText.h"
#include "platform/RawName.h"

namespace {

std::map<QString, CliCommand>& Commands() {
  static std::map<QString, CliCommand> commands;
  return commands;
}

QStringList g_originalArgs;
QString g_originalDir;
const Settings* g_settings = nullptr;

void PrintHelp(FILE* out) {
  std::fprintf(out, "usage: sonvale-cli COMMAND [ARGS...]\n       sonvale-cli --version\n\ncommands:\n");
  for (const auto& [name, cmd] : Commands())
    std::fprintf(out, "  %s %s\n", qPrintable(name), qPrintable(cmd.usage));
}

}  // namespace

void RegisterCliCommand(const CliCommand& command) {
  // The start-up program prints its own copy of the table: a command it does not know, or knows
  // with other arguments, would be missing or wrong in --help.
  const QByteArray name = command.name.toUtf8();
  if (command.usage != QString::fromUtf8(CliUsageOf(name.constData()))) {
    std::fprintf(stderr, "sonvale-cli: the command table in CliUsage.h does not list \"%s %s\"\n",
                 name.constData(), qPrintable(command.usage));
    std::abort();
  }
  Commands()[command.name] = command;
}

void CliUsageError(const QString& message) { throw CliError(2, message); }
void CliInputError(const QString& message) { throw CliError(1, message); }

const Settings& CliSettings() { return *g_settings; }

QString CliAbsolutePath(const QString& path) {
  return QDir::cleanPath(QDir(g_originalDir).absoluteFilePath(path));
}

QString CliReadableFile(const QString& path) {
  const QString absolute = CliAbsolutePath(path);
  const QFileInfo info(absolute);
  if (!info.isFile() || !info.isReadable()) CliInputError(QStringLiteral("cannot read %1").arg(absolute));
  return absolute;
}

extern "C" __attribute__((visibility("default"))) int sonvale_cli_run(int argc, char** argv) {
  // A file-size limit then fails the write, which is reported like a full disk, instead of
  // ending the process in the middle of a save.
  std::signal(SIGXFSZ, SIG_IGN);
  QCoreApplication app(argc, argv);
  // The arguments as their bytes (RawName): a song name that is not UTF-8 still names its file.
  QStringList args;
  for (int i = 1; i < argc; ++i) args << RawName::FromBytes(argv[i]);
  g_originalDir = QDir::currentPath();
  if (args.size() == 1 && args[0] == "--version") {
    std::puts(qPrintable(CommandLine::VersionLine(QStringLiteral("sonvale-cli"))));
    return 0;
  }
  if (args.isEmpty() || args[0] == "--help" || args[0] == "-h") {
    PrintHelp(args.isEmpty() ? stderr : stdout);
    return args.isEmpty() ? 2 : 0;
  }

  const CliCommand* command = nullptr;
  int used = 0;
  if (args.size() >= 2) {
    auto it = Commands().find(args[0] + " " + args[1]);
    if (it != Commands().end()) command = &it->second, used = 2;
  }
  if (!command) {
    auto it = Commands().find(args[0]);
    if (it != Commands().end()) command = &it->second, used = 1;
  }
  if (!command) {
    std::fprintf(stderr, "unknown command: %s\n", qPrintable(args[0]));
    return 2;
  }

  // The tool reads the player's settings (their code page included) as the player does.
  Settings settings;
  settings.Load(DataFolders::Locate(QCoreApplication::applicationFilePath()).settingsPath());
  LegacyText::SetCodePage(settings.CodePage);
  g_settings = &settings;

  try {
    QJsonValue result = command->run(args.mid(used));
    QByteArray text = result.isArray() ? QJsonDocument(result.toArray()).toJson(QJsonDocument::Compact)
                                       : QJsonDocument(result.toObject()).toJson(QJsonDocument::Compact);
    std::fwrite(text.constData(), 1, size_t(text.size()), stdout);
    std::fputc('\n', stdout);
    return 0;
  } catch (const CliError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    if (e.exitCode == 2)
      std::fprintf(stderr, "usage: sonvale-cli %s %s\n", qPrintable(command->name),
                   qPrintable(command->usage));
    return e.exitCode;
  }
}
