#include "audio/TagReader.h"

#include <mutex>

#include "audio/TagFormat.h"

namespace TagReader {

namespace {

// The details of one song ask for up to six texts of the same stream in a row: its file is
// parsed once and the blocks kept until another stream is asked for. A library never gives a
// handle twice, so a stream opened again on a changed file is read again; another library may,
// so the library and the file name are part of the key too.
struct Cache {
  std::mutex mutex;
  const AudioLibrary::Library* library = nullptr;
  AudioLibrary::Handle stream = 0;
  QString path;
  TagFormat::Blocks blocks;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

TagFormat::Blocks BlocksOf(AudioLibrary::Library& library, AudioLibrary::Handle stream) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  const QString path = library.StreamFileName(stream);
  if (c.library != &library || c.stream != stream || c.path != path) {
    if (path.isEmpty()) return {};
    c.blocks = TagFormat::ReadBlocks(path);
    c.library = &library;
    c.stream = stream;
    c.path = path;
  }
  return c.blocks;
}

}  // namespace

QString ReadEx(AudioLibrary::Library& library, AudioLibrary::Handle stream, const QString& format,
               int tagType) {
  if (stream == 0) return QString();
  return TagFormat::EvaluateType(BlocksOf(library, stream), format, tagType);
}

QString Read(AudioLibrary::Library& library, AudioLibrary::Handle stream, const QString& format) {
  if (stream == 0) return QString();
  return TagFormat::EvaluateAny(BlocksOf(library, stream), format);
}

}  // namespace TagReader
