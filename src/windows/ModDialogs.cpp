#include "windows/ModDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/Settings.h"
#include "audio/ModBass.h"
#include "storage/ModFileFind.h"

namespace ModDialogs {

namespace {
OpenFilesHook g_filesHook;
FolderHook g_folderHook;
}  // namespace

bool LoadToolkitTranslation() {
  // Lives as long as the application, which only keeps a pointer to it.
  static QTranslator* translator = nullptr;
  if (translator) return true;
  auto* t = new QTranslator(QCoreApplication::instance());
  if (!t->load(QStringLiteral("qtbase_zh_TW"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(t)) {
    delete t;
    return false;
  }
  translator = t;
  return true;
}

void SetPickerHooks(OpenFilesHook files, FolderHook folder) {
  g_filesHook = std::move(files);
  g_folderHook = std::move(folder);
}

QString DialogFilter(const QString& openFilter) {
  if (!openFilter.contains('|')) return QString();
  const QStringList parts = openFilter.split('|');
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString pattern = parts[i + 1];
    pattern.replace(';', ' ');
    out << QStringLiteral("%1 (%2)").arg(parts[i], pattern);
  }
  return out.join(QStringLiteral(";;"));
}

QStringList ShowOpenDialog(Settings& settings, QWidget* owner, const QString& title) {
  const QString start = settings.IniRead(QStringLiteral("Setting"), QStringLiteral("FolderPath"), QString());
  const QString filter = DialogFilter(ModBass::OpenFilter);
  const QStringList files =
      g_filesHook ? g_filesHook(start, filter) : QFileDialog::getOpenFileNames(owner, title, start, filter);
  if (files.isEmpty()) return files;
  QString folder = ModFileFind::FolderOf(files.first());
  if (!folder.endsWith('/')) folder += '/';
  settings.Set(&Settings::FolderPath, folder);
  return files;
}

QString BrowseForFolder(Settings& settings, QWidget* owner) {
  QString start = settings.IniRead(QStringLiteral("Setting"), QStringLiteral("FolderPath"), QString());
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  const QString chosen =
      g_folderHook ? g_folderHook(start)
                   : QFileDialog::getExistingDirectory(owner, QStringLiteral("請選擇資料夾："), start);
  if (chosen.isEmpty()) return QString();
  settings.Set(&Settings::FolderPath, chosen);
  return chosen;
}

}  // namespace ModDialogs
