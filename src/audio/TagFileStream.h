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

  // As read from the file, except that TagLib's read of an ID3v2 tag's body (right after the
  // header it has just read) gets the body without its long text frames (Id3v2Body).
  TagLib::ByteVector readBlock(unsigned long length) override;

 private:
  TagFileStream(int fd, QByteArray name) : TagLib::FileStream(fd, true), m_name(std::move(name)) {}
  QByteArray m_name;
  QByteArray m_tagHeader;  // the last ID3v2 header read, and where its body starts
  long m_bodyAt = -1;
};
