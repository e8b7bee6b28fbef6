#pragma once
// A 64-bit hash of a byte stream that comes in pieces: the same bytes give the same value however
// they are cut. For telling whether a file's bytes changed without keeping them (not for security).

#include <QByteArray>
#include <cstdint>

class ByteHash {
 public:
  void Add(const char* data, qsizetype size);
  std::uint64_t Value() const;
  qint64 Size() const { return m_size; }

  static std::uint64_t Of(const QByteArray& bytes) {
    ByteHash h;
    h.Add(bytes.constData(), bytes.size());
    return h.Value();
  }

 private:
  void Stripes(const unsigned char* p, qsizetype count);

  // Four lanes over 32-byte stripes, so that a long stream goes several words a step.
  std::uint64_t m_lane[4] = {0x9E3779B185EBCA87ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull,
                             0x85EBCA77C2B2AE63ull};
  unsigned char m_tail[32];  // a stripe not yet whole
  int m_tailSize = 0;
  qint64 m_size = 0;
};
