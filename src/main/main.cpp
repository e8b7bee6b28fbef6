// The player: its data folders (a portable copy or the user's XDG folders), the settings, then the
// main window until the user exits.

#include <QApplication>
#include <QIcon>
#include <cstdio>

#include "app/DataFolders.h"
#include "controls/PictureBox.h"
#include "platform/ModSetting.h"
#include "windows/ModDialogs.h"
#include "windows/SignalExit.h"
#include "windows/frmMain.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Sonvale"));
  // Closing the window only hides it to the tray; the exit command ends the run.
  app.setQuitOnLastWindowClosed(false);
  app.setDesktopFileName(QStringLiteral("sonvale"));
  app.setWindowIcon(QIcon(QStringLiteral(":/sonvale/sonvale.svg")));
  const DataFolders folders = DataFolders::Locate(QCoreApplication::applicationFilePath());
  // Without its folders the player still runs; what it cannot write is lost as before.
  if (!folders.Prepare())
    std::fprintf(stderr, "sonvale: cannot make %s or %s\n", qPrintable(folders.settingsFolder()),
                 qPrintable(folders.dataFolder()));
  ModSetting::StartupInFolder(folders.settingsFolder());
  ModDialogs::LoadToolkitTranslation();  // without it the toolkit's dialogs stay in English
  frmMain window(folders);
  if (!window.ok()) return 0;
  // Ended by the session or by a kill: saved as if the user had chosen the exit command.
  SignalExit onSignal([&window] { window.cmdPlay_Click(10); });
  window.show();
  return app.exec();
}
