#include "app/DataFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kName = QStringLiteral("sonvale");

// An XDG base folder: the variable when it holds an absolute path (the XDG rule: a relative one
// is ignored), otherwise HOME joined with the usual default.
QString BaseFolder(const QProcessEnvironment& env, const QString& variable, const QString& fallback) {
  const QString value = env.value(variable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  QString home = env.value(QStringLiteral("HOME"));
  if (home.isEmpty() || !QDir::isAbsolutePath(home)) home = QDir::homePath();
  return QDir::cleanPath(home + QLatin1Char('/') + fallback);
}

// What the running user may do, including a read-only mount, which the mode bits do not show.
bool CanWriteFolder(const QString& folder) {
  return ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
}

}  // namespace

DataFolders DataFolders::Locate(const QString& executablePath, const QProcessEnvironment& env) {
  const QString program = QFileInfo(executablePath).absolutePath();
  const QDir dir(program);
  const bool holdsData = QFileInfo(dir.filePath(QStringLiteral("Setting.ini"))).exists() ||
                         QFileInfo(dir.filePath(QStringLiteral("Database.db"))).exists();
  if (holdsData && CanWriteFolder(program)) return Portable(program);

  DataFolders f;
  f.m_portable = false;
  f.m_program = program;
  f.m_settings = BaseFolder(env, QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral(".config")) + '/' + kName;
  f.m_data = BaseFolder(env, QStringLiteral("XDG_DATA_HOME"), QStringLiteral(".local/share")) + '/' + kName;
  f.m_cache = BaseFolder(env, QStringLiteral("XDG_CACHE_HOME"), QStringLiteral(".cache")) + '/' + kName;
  return f;
}

DataFolders DataFolders::Portable(const QString& folder) {
  DataFolders f;
  f.m_portable = true;
  f.m_program = f.m_settings = f.m_data = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
  f.m_cache = f.m_program + QStringLiteral("/Cache");
  return f;
}

QStringList DataFolders::pluginFolders() const {
  // A build folder or portable copy has Plugin beside the executable; an installed one keeps it
  // in <prefix>/lib/sonvale beside <prefix>/bin.
  QString installed = m_program + QStringLiteral("/Plugin");
  const QString prefixed = QDir::cleanPath(m_program + QStringLiteral("/../lib/sonvale/Plugin"));
  if (!QFileInfo(installed).isDir() && QFileInfo(prefixed).isDir()) installed = prefixed;
  QStringList folders{installed};
  const QString own = m_data + QStringLiteral("/Plugin");
  if (own != installed) folders << own;
  return folders;
}

QString DataFolders::translationsFolder() const {
  // As the plug-ins: beside a portable copy's executable, else in <prefix>/share/sonvale.
  const QString beside = m_program + QStringLiteral("/translations");
  if (QFileInfo(beside).isDir()) return beside;
  return QDir::cleanPath(m_program + QStringLiteral("/../share/sonvale/translations"));
}

QString DataFolders::defaultSettingsPath() const {
  return QDir::cleanPath(m_program + QStringLiteral("/../share/sonvale/Setting.ini"));
}

bool DataFolders::MakePrivateFolder(const QString& path) {
  const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  if (QFileInfo(clean).isDir()) return true;
  const QString parent = QFileInfo(clean).path();
  if (parent != clean && !MakePrivateFolder(parent)) return false;
  if (::mkdir(QFile::encodeName(clean).constData(), S_IRWXU) == 0) return true;
  return QFileInfo(clean).isDir();  // made by someone else meanwhile
}

bool DataFolders::Prepare() const {
  if (!MakePrivateFolder(m_settings) || !MakePrivateFolder(m_data)) return false;
  const QString ini = settingsPath();
  const QString defaults = defaultSettingsPath();
  if (!QFileInfo::exists(ini) && QFileInfo(defaults).isFile() && QFile::copy(defaults, ini))
    // The copy keeps the installed file's mode, which may be read-only for its owner.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  return true;
}
