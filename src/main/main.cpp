// The player: settings from the program's folder, then the main window until the user exits.

#include <QApplication>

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
  ModSetting::Startup(QCoreApplication::applicationFilePath());
  ModDialogs::LoadToolkitTranslation();  // without it the toolkit's dialogs stay in English
  frmMain window;
  if (!window.ok()) return 0;
  // Ended by the session or by a kill: saved as if the user had chosen the exit command.
  SignalExit onSignal([&window] { window.cmdPlay_Click(10); });
  window.show();
  return app.exec();
}
