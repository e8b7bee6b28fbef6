#include "audio/TagFileStream.h"

#include <unistd.h>

#include <QFile>

#include "platform/RegularFile.h"

std::unique_ptr<TagFileStream> TagFileStream::Open(const QString& path) {
  RegularFile file(path);
  if (!file.IsOpen()) return nullptr;
  const int fd = file.Release();
  std::unique_ptr<TagFileStream> stream(new TagFileStream(fd, QFile::encodeName(path)));
  if (!stream->isOpen()) {
    ::close(fd);  // the stream did not take it
    return nullptr;
  }
  return stream;
}
