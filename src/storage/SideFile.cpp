#include "storage/SideFile.h"

#include <QFile>

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

QByteArray SideFile::Read(const QString& path) { return RegularFile::ReadAll(path, kLimit); }

bool SideFile::Write(const QString& path, const QByteArray& bytes) {
  if (bytes.isEmpty()) return !QFile::exists(path) || QFile::remove(path);
  AtomicFile out(path);
  out.SetMode(AtomicFile::kDataMode);
  return out.Write(bytes);
}
