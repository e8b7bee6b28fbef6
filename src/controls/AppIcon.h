#pragma once
// The application's icon, for the window and the tray.

#include <QIcon>

// The icon installed with the program (share/icons), built into the controls library.
QIcon AppIcon();
