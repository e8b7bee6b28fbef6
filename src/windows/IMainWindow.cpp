#include "windows/IMainWindow.h"

namespace {
IMainWindow* g_mainWindow = nullptr;
}

IMainWindow* MainWindow() { return g_mainWindow; }
void SetMainWindow(IMainWindow* window) { g_mainWindow = window; }
QString AppTitleText() { return QStringLiteral("Sonvale"); }
