#pragma once
// The main window's message boxes and its save dialog, each with the caption AppTitle. Tests and
// scripted runs answer them through the seams' hooks instead of a modal dialog.

#include <QString>

class QWidget;
class Settings;
struct DialogSeams;

namespace frmMainDialogs {

// Yes/No question; true for Yes.
bool Question(const DialogSeams& seams, QWidget* owner, const QString& text);
void Information(const DialogSeams& seams, QWidget* owner, const QString& text);

// The save dialog: filter "text|pattern", title and proposed name (cleaned here). Returns the
// chosen path and the chosen filter's number (1 for the first) in `filterIndex`, an empty path
// when dismissed. FolderPath follows the chosen folder.
QString ShowSaveDialog(const DialogSeams& seams, Settings& settings, QWidget* owner, const QString& filter,
                       const QString& title, const QString& name, int* filterIndex = nullptr);

}  // namespace frmMainDialogs
