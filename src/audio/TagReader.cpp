#include "audio/TagReader.h"

#include <QDateTime>
#include <QFileInfo>
#include <mutex>

#include "audio/TagFormat.h"

namespace TagReader {

namespace {

// The details of one song ask for up to six texts of the same file in a row: the file is parsed
// once and its blocks kept until another file (or a changed one) is asked for.
struct Cache {
  std::mutex mutex;
  QString path;
  qint64 size = -1;
  QDateTime modified;
  TagFormat::Blocks blocks;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

TagFormat::Blocks BlocksOf(AudioLibrary::Handle stream) {
  const QString path = AudioLibrary::StreamFileName(stream);
  if (path.isEmpty()) return {};
  const QFileInfo info(path);
  const qint64 size = info.size();
  const QDateTime modified = info.lastModified();
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  if (c.path != path || c.size != size || c.modified != modified) {
    c.blocks = TagFormat::ReadBlocks(path);
    c.path = path;
    c.size = size;
    c.modified = modified;
  }
  return c.blocks;
}

}  // namespace

QString ReadEx(AudioLibrary::Handle stream, const QString& format, int tagType) {
  if (stream == 0) return QString();
  return TagFormat::EvaluateType(BlocksOf(stream), format, tagType);
}

QString Read(AudioLibrary::Handle stream, const QString& format) {
  if (stream == 0) return QString();
  return TagFormat::EvaluateAny(BlocksOf(stream), format);
}

}  // namespace TagReader
