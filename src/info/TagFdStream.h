#pragma once
// The stream TagLib changes a copy of a song through: an open descriptor, read and written at
// positions, and every failed or short write remembered. TagLib's own file stream drops write
// errors, so a full disk would leave a cut copy that looks finished.

#include <taglib/tiostream.h>

#include <QByteArray>

class TagFdStream : public TagLib::IOStream {
 public:
  // `fd` stays the caller's; `name` gives TagLib the type by its extension.
  TagFdStream(int fd, QByteArray name) : m_fd(fd), m_name(std::move(name)) {}

  // The errno of the first write that failed, 0 when none did.
  int Error() const { return m_error; }

  TagLib::FileName name() const override { return m_name.constData(); }
  TagLib::ByteVector readBlock(unsigned long length) override;
  void writeBlock(const TagLib::ByteVector& data) override;
  void insert(const TagLib::ByteVector& data, unsigned long start = 0, unsigned long replace = 0) override;
  void removeBlock(unsigned long start = 0, unsigned long length = 0) override;
  bool readOnly() const override { return false; }
  bool isOpen() const override { return m_fd >= 0; }
  void seek(long offset, Position p = Beginning) override;
  long tell() const override { return m_pos; }
  long length() override;
  void truncate(long length) override;

 private:
  bool WriteAt(const char* data, std::size_t size, long at);
  // Moves the bytes from `from` to the end so that they begin at `to`, the file's end with them.
  bool MoveTail(long from, long to);
  void Fail(int err);

  int m_fd;
  QByteArray m_name;
  long m_pos = 0;
  int m_error = 0;
};
