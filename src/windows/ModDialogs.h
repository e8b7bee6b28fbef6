#pragma once
// The two pickers of the add commands, on the toolkit's file dialogs. Both open in the folder of
// the setting FolderPath and write the folder chosen back to it.

#include <QString>
#include <QStringList>

class QWidget;
class Settings;
struct DialogSeams;

namespace ModDialogs {

// OpenFilter's "description|pattern|..." as the dialog's filter list, the first one selected.
QString DialogFilter(const QString& openFilter);

// Several files at once; empty on cancel. FolderPath becomes their folder, with a trailing "/".
// The seams' FilesHook and FolderHook stand in for the toolkit's dialogs when set.
QStringList ShowOpenDialog(const DialogSeams& seams, Settings& settings, QWidget* owner,
                           const QString& title = QString());
// "請選擇資料夾：", starting at FolderPath (the home folder when unset); empty on cancel. The
// folder chosen is stored in FolderPath as the dialog gives it.
QString BrowseForFolder(const DialogSeams& seams, Settings& settings, QWidget* owner);

// The toolkit's own texts (dialog buttons, file picker labels) in Traditional Chinese, from the
// system's Qt translations; false, and everything left in English, when they are not installed.
bool LoadToolkitTranslation();

}  // namespace ModDialogs
