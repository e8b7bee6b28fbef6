#pragma once
// Raw fuzz bytes as a file for TagLib, which picks the file type by the name's extension.

#include <taglib/tbytevectorstream.h>

class NamedStream : public TagLib::ByteVectorStream {
 public:
  NamedStream(const TagLib::ByteVector& data, const char* name)
      : TagLib::ByteVectorStream(data), m_name(name) {}
  TagLib::FileName name() const override { return m_name; }

 private:
  const char* m_name;
};
