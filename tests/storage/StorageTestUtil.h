#pragma once
// Helpers shared by the storage tests.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "audio/AudioLibrary.h"
#include "audio/ModBass.h"

namespace StorageTest {

inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return false;
  return f.write(bytes) == bytes.size();
}

inline QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The built-in formats only: a plug-in folder that does not exist gives "mp2|mp3|ogg|wav".
inline void UseBuiltInFormats() { ModBass::LoadPlugins(QStringLiteral("/nonexistent-plugin-folder")); }

inline QString Fixture(const char* name) {
  return QStringLiteral(SV_TEST_DATA "/storage/") + QLatin1String(name);
}

}  // namespace StorageTest
