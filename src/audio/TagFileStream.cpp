#include "audio/TagFileStream.h"

#include <unistd.h>

#include <QFile>

#include "audio/BoundedFrameFactory.h"
#include "audio/Id3v2Body.h"
#include "platform/RawName.h"
#include "platform/RegularFile.h"

std::unique_ptr<TagFileStream> TagFileStream::Open(const QString& path) {
  BoundedFrameFactory::Install();
  RegularFile file(path);
  if (!file.IsOpen()) return nullptr;
  const int fd = file.Release();
  std::unique_ptr<TagFileStream> stream(new TagFileStream(fd, RawName::ToBytes(path)));
  if (!stream->isOpen()) {
    ::close(fd);  // the stream did not take it
    return nullptr;
  }
  return stream;
}

TagLib::ByteVector TagFileStream::readBlock(unsigned long length) {
  const long at = tell();
  if (at == m_bodyAt && qint64(length) == Id3v2Body::BodySize(m_tagHeader) &&
      qint64(length) > Id3v2Body::kMaxTextFrameBytes) {
    m_bodyAt = -1;
    const QByteArray body = Id3v2Body::Read(m_tagHeader, at, [this](qint64 offset, qint64 n) {
      seek(long(offset));
      const TagLib::ByteVector b = FileStream::readBlock((unsigned long)n);
      return QByteArray(b.data(), qsizetype(b.size()));
    });
    seek(at + long(length));  // where the reader expects to be after the whole body
    return TagLib::ByteVector(body.constData(), unsigned(body.size()));
  }
  TagLib::ByteVector block = FileStream::readBlock(length);
  if (length == 10 && block.startsWith("ID3")) {
    m_tagHeader = QByteArray(block.data(), 10);
    m_bodyAt = at + 10;
  }
  return block;
}
