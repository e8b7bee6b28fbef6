#pragma once
// Where the player keeps its data. A portable copy (the executable's folder holds Setting.ini or
// Database.db and can be written) keeps everything beside the executable; otherwise the settings
// go to $XDG_CONFIG_HOME/sonvale, the database and the user's own plug-ins to
// $XDG_DATA_HOME/sonvale and caches to $XDG_CACHE_HOME/sonvale. What the installation carries
// (plug-ins, the default Setting.ini) is found relative to the executable, so a relocated prefix
// or a DESTDIR copy works as well as a build folder.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class DataFolders {
 public:
  // The folders for the executable at `executablePath`, with HOME and the XDG variables taken
  // from `env`. Looks only; nothing is created.
  static DataFolders Locate(const QString& executablePath,
                            const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment());
  // A portable copy in `folder`, whatever it holds.
  static DataFolders Portable(const QString& folder);

  // Makes `path` and each missing folder above it with mode 0700. True when it is a folder now.
  static bool MakePrivateFolder(const QString& path);

  bool portable() const { return m_portable; }
  // The folder that holds the executable.
  QString programFolder() const { return m_program; }
  // The folder that holds Setting.ini.
  QString settingsFolder() const { return m_settings; }
  QString settingsPath() const { return m_settings + QStringLiteral("/Setting.ini"); }
  // The folder that holds Database.db and the user's own Plugin folder.
  QString dataFolder() const { return m_data; }
  QString databasePath() const { return m_data + QStringLiteral("/Database.db"); }
  // Pictures and other files that can be made again; not created until something writes there.
  QString cacheFolder() const { return m_cache; }
  // The installation's Plugin folder, then the user's; a plug-in name found in an earlier folder
  // is not loaded again from a later one.
  QStringList pluginFolders() const;
  // The installation's default Setting.ini (it may be missing).
  QString defaultSettingsPath() const;

  // First use: the settings and data folders made (0700), and the default Setting.ini copied
  // when there is none yet. False when a folder cannot be made.
  bool Prepare() const;

 private:
  bool m_portable = true;
  QString m_program, m_settings, m_data, m_cache;
};
