#include "audio/TagReader.h"

#include <mutex>

#include "audio/TagFormat.h"

namespace TagReader {

namespace {

// The details of one song ask for up to six texts of the same stream in a row: its file is
// parsed once and the blocks kept until another stream is asked for. Handles are never given
// twice, so a stream opened again on a changed file is read again.
struct Cache {
  std::mutex mutex;
  AudioLibrary::Handle stream = 0;
  TagFormat::Blocks blocks;
};

Cache& TheCache() {
  static Cache cache;
  return cache;
}

TagFormat::Blocks BlocksOf(AudioLibrary::Handle stream) {
  Cache& c = TheCache();
  std::lock_guard lock(c.mutex);
  if (c.stream != stream) {
    const QString path = AudioLibrary::StreamFileName(stream);
    if (path.isEmpty()) return {};
    c.blocks = TagFormat::ReadBlocks(path);
    c.stream = stream;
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
