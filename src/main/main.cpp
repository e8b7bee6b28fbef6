// The player: settings from the program's folder, then the main window until the user exits.

#include <QApplication>

#include "controls/PictureBox.h"
#include "platform/ModSetting.h"
#include "windows/frmMain.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  app.setApplicationName(QStringLiteral("Sonvale"));
  // Closing the window only hides it to the tray; the exit command ends the run.
  app.setQuitOnLastWindowClosed(false);
  ModSetting::Startup(QCoreApplication::applicationFilePath());
  frmMain window;
  if (!window.ok()) return 0;
  window.show();
  return app.exec();
}
