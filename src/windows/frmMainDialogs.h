#pragma once
// The main window's message boxes and its save dialog, each with the caption AppTitle. Tests and
// scripted runs answer them through the hooks instead of a modal dialog.

#include <QString>
#include <functional>

class QWidget;
class Settings;

namespace frmMainDialogs {

// Yes/No question; true for Yes.
bool Question(QWidget* owner, const QString& text);
void Information(QWidget* owner, const QString& text);

// The save dialog: filter "text|pattern", title and proposed name (cleaned here). Returns the
// chosen path and the chosen filter's number (1 for the first) in `filterIndex`, an empty path
// when dismissed. FolderPath follows the chosen folder.
QString ShowSaveDialog(Settings& settings, QWidget* owner, const QString& filter, const QString& title,
                       const QString& name, int* filterIndex = nullptr);

// Hooks: text and whether it is a question → the answer (true = Yes); filter, title, cleaned
// name → the chosen path ("" = dismissed).
extern std::function<bool(const QString& text, bool question)> MessageHook;
extern std::function<QString(const QString& filter, const QString& title, const QString& name)> SaveHook;

}  // namespace frmMainDialogs
