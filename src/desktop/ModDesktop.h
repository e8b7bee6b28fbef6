#pragma once
// Handing things to the desktop: opening an address in the default browser and showing a file in
// the file manager. Nothing goes through a shell or a command line, so no file name can be read as
// a command, whatever characters it holds.

#include <QString>
#include <QUrl>
#include <functional>

namespace ModDesktop {

// Opens the address with the desktop's default handler.
void OpenUrl(const QUrl& url);
// Asks the file manager to show the file selected (org.freedesktop.FileManager1.ShowItems with its
// file URI); when no file manager answers, opens the file's folder with the default handler.
void ShowFile(const QString& path);

// Replaces the desktop for tests: receives every address that would be opened, and for ShowFile
// the file's URI prefixed with "show:".
void SetHook(std::function<void(const QString&)> hook);

}  // namespace ModDesktop
