#include "windows/IMainWindow.h"

QString AppTitleText() { return QStringLiteral("Sonvale"); }
