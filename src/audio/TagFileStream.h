#pragma once
// The stream TagLib reads a song through: opened read-only, and only when the song is a regular
// file (a FIFO would hang TagLib's open, a device would feed its tag search forever).

#include <taglib/tfilestream.h>

#include <QByteArray>
#include <QString>
#include <memory>

class TagFileStream : public TagLib::FileStream {
 public:
  // Null when `path` is not a regular file that can be read.
  static std::unique_ptr<TagFileStream> Open(const QString& path);

  // TagLib picks the file type by the name's extension.
  TagLib::FileName name() const override { return m_name.constData(); }

 private:
  TagFileStream(int fd, QByteArray name) : TagLib::FileStream(fd, true), m_name(std::move(name)) {}
  QByteArray m_name;
};
