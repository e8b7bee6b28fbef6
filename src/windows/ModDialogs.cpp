#include "windows/ModDialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QTranslator>

#include "app/Settings.h"
#include "audio/ModBass.h"
#include "storage/ModFileFind.h"
#include "windows/DialogSeams.h"

namespace ModDialogs {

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

QStringList ShowOpenDialog(const DialogSeams& seams, Settings& settings, QWidget* owner,
                           const QString& title) {
  const QString start = settings.IniRead(QStringLiteral("Setting"), QStringLiteral("FolderPath"), QString());
  const QString filter = DialogFilter(ModBass::OpenFilter);
  const QStringList files = seams.FilesHook ? seams.FilesHook(start, filter)
                                            : QFileDialog::getOpenFileNames(owner, title, start, filter);
  if (files.isEmpty()) return files;
  QString folder = ModFileFind::FolderOf(files.first());
  if (!folder.endsWith('/')) folder += '/';
  settings.Set(&Settings::FolderPath, folder);
  return files;
}

QString BrowseForFolder(const DialogSeams& seams, Settings& settings, QWidget* owner) {
  QString start = settings.IniRead(QStringLiteral("Setting"), QStringLiteral("FolderPath"), QString());
  if (start.isEmpty() || !QDir(start).exists()) start = QDir::homePath();
  const QString chosen = seams.FolderHook
                             ? seams.FolderHook(start)
                             : QFileDialog::getExistingDirectory(
                                   owner, QCoreApplication::translate("ModDialogs", "請選擇資料夾："), start);
  if (chosen.isEmpty()) return QString();
  settings.Set(&Settings::FolderPath, chosen);
  return chosen;
}

}  // namespace ModDialogs
