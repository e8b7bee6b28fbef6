// The player: the command line, its data folders (a portable copy or the user's XDG folders), one
// player per data folder, the settings, then the main window (on the session bus when there is
// one) until the user exits.

#include <limits.h>
#include <unistd.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <optional>

#include "app/ArtCache.h"
#include "app/CommandLine.h"
#include "app/DataFolders.h"
#include "app/Settings.h"
#include "controls/AppIcon.h"
#include "controls/PictureBox.h"
#include "desktop/DesktopNotifier.h"
#include "desktop/MprisPlayer.h"
#include "desktop/SignalExit.h"
#include "desktop/SingleInstance.h"
#include "platform/IconvModules.h"
#include "platform/RawName.h"
#include "windows/MainButton.h"
#include "windows/ModDialogs.h"
#include "windows/frmMain.h"

namespace {

// The executable as the toolkit names it later (the target of /proc/self/exe), known before the
// application object exists.
QString ExecutablePath(const char* argv0) {
  const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
  return exe.isEmpty() ? QFileInfo(QString::fromLocal8Bit(argv0)).absoluteFilePath() : exe;
}

QString CallerFolder() {
  char buffer[PATH_MAX];
  return ::getcwd(buffer, sizeof buffer) ? RawName::FromBytes(buffer) : QDir::currentPath();
}

}  // namespace

int main(int argc, char* argv[]) {
  // A file-size limit then fails the write, which is reported like a full disk, instead of
  // ending the player in the middle of a save.
  std::signal(SIGXFSZ, SIG_IGN);
  // Help and version need no display, so they come before the toolkit starts. Paths are made
  // absolute here, against the caller's folder: start-up moves to the program's folder.
  // Names are taken as the bytes they are (RawName): one that is not UTF-8 still names its file.
  const QString callerFolder = CallerFolder();
  QStringList raw;
  for (int i = 1; i < argc; ++i) raw << RawName::FromBytes(argv[i]);
  const CommandLine early = CommandLine::Parse(raw, callerFolder);
  if (early.action == CommandLine::Action::Help) {
    std::fputs(qPrintable(CommandLine::HelpText()), stdout);
    return 0;
  }
  if (early.action == CommandLine::Action::Version) {
    std::puts(qPrintable(CommandLine::VersionLine(QStringLiteral("sonvale"))));
    return 0;
  }
  const DataFolders folders = DataFolders::Locate(ExecutablePath(argv[0]));
  // Without its folders the player still runs; what it cannot write is lost as before.
  if (!folders.Prepare())
    std::fprintf(stderr, "sonvale: cannot make %s or %s\n", qPrintable(folders.settingsFolder()),
                 qPrintable(folders.dataFolder()));
  SingleInstance instance(folders.dataFolder(), SingleInstance::UserRuntimeFolder());
  auto claim = [&instance, &folders](const QStringList& paths) {
    switch (instance.Claim(paths)) {
      case SingleInstance::Role::HandedOff:
        return 0;
      case SingleInstance::Role::Refused:
        std::fprintf(stderr, "sonvale: another player already uses %s\n", qPrintable(folders.dataFolder()));
        return 1;
      case SingleInstance::Role::Primary:
        break;
    }
    return -1;
  };
  // A plain command line (no toolkit options in it) is handed to a running player at once: the
  // second start then loads no display connection, fonts or window before it ends.
  const bool claimed = early.action == CommandLine::Action::Run;
  if (claimed)
    if (const int end = claim(early.paths); end >= 0) return end;

  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Sonvale"));
  // The toolkit has taken its own options (-platform ...) out of argc and argv by now, and left
  // the rest as the bytes they came as.
  QStringList rest;
  for (int i = 1; i < argc; ++i) rest << RawName::FromBytes(argv[i]);
  const CommandLine command = CommandLine::Parse(rest, callerFolder);
  if (command.action == CommandLine::Action::Error) {
    std::fprintf(stderr, "%s\n", qPrintable(command.error));
    return 2;
  }
  // Closing the window only hides it to the tray; the exit command ends the run.
  app.setQuitOnLastWindowClosed(false);
  app.setDesktopFileName(QStringLiteral("sonvale"));
  app.setWindowIcon(AppIcon());
  Settings settings;
  settings.Load(folders.settingsPath());
  if (!settings.keptDamaged().isEmpty())
    std::fprintf(stderr, "sonvale: %s could not be read; kept as %s\n", qPrintable(settings.path()),
                 qPrintable(settings.keptDamaged()));
  if (claimed)
    instance.Listen();
  else if (const int end = claim(command.paths); end >= 0)
    return end;

  ModDialogs::LoadToolkitTranslation();  // without it the toolkit's dialogs stay in English
  AudioSession audio;
  frmMain window(settings, folders, audio);
  if (!window.ok()) return 0;
  // Ended by the session or by a kill: saved as if the user had chosen the exit command.
  SignalExit onSignal([&window] { window.cmdPlay_Click(MainButton::Exit); });

  ArtCache art(folders.cacheFolder() + QStringLiteral("/art"), nullptr, &window.FolderPictures());
  const QDBusConnection bus = QDBusConnection::sessionBus();
  MprisPlayer mpris(window, art, bus);
  mpris.Register();
  DesktopNotifier notifier(bus);
  notifier.Follow(window, art);
  // Loaded once the event loop runs, so that the first paint does not wait for them.
  std::optional<IconvModules> iconvModules;
  QTimer::singleShot(0, &window, [&iconvModules] { iconvModules.emplace(); });
  QObject::connect(&instance, &SingleInstance::Activated, &window, [&window](const QStringList& paths) {
    window.RaiseWindow();
    window.OpenPaths(paths);
  });

  window.show();
  if (!command.paths.isEmpty())
    QTimer::singleShot(0, &window, [&window, paths = command.paths] { window.OpenPaths(paths); });
  return app.exec();
}
