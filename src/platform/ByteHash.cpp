#include "platform/ByteHash.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {

constexpr std::uint64_t kP1 = 0x9E3779B185EBCA87ull, kP2 = 0xC2B2AE3D27D4EB4Full, kP3 = 0x165667B19E3779F9ull;

std::uint64_t Rotl(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

std::uint64_t Word(const unsigned char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  return qFromLittleEndian(v);  // the same value on any host
}

std::uint64_t Round(std::uint64_t lane, std::uint64_t word) { return Rotl(lane + word * kP2, 31) * kP1; }

std::uint64_t Mix(std::uint64_t h) {
  h ^= h >> 33;
  h *= kP2;
  h ^= h >> 29;
  h *= kP3;
  return h ^ (h >> 32);
}

}  // namespace

void ByteHash::Stripes(const unsigned char* p, qsizetype count) {
  // The lanes in locals: stored through `this` they could be the bytes read, for all the compiler
  // knows, and would go back to memory every step.
  std::uint64_t a = m_lane[0], b = m_lane[1], c = m_lane[2], d = m_lane[3];
  for (; count > 0; --count, p += 32) {
    a = Round(a, Word(p));
    b = Round(b, Word(p + 8));
    c = Round(c, Word(p + 16));
    d = Round(d, Word(p + 24));
  }
  m_lane[0] = a;
  m_lane[1] = b;
  m_lane[2] = c;
  m_lane[3] = d;
}

void ByteHash::Add(const char* data, qsizetype size) {
  if (size <= 0) return;
  const auto* p = reinterpret_cast<const unsigned char*>(data);
  m_size += size;
  if (m_tailSize > 0) {
    const int take = int(std::min<qsizetype>(32 - m_tailSize, size));
    std::memcpy(m_tail + m_tailSize, p, size_t(take));
    m_tailSize += take;
    p += take;
    size -= take;
    if (m_tailSize < 32) return;
    Stripes(m_tail, 1);
    m_tailSize = 0;
  }
  Stripes(p, size / 32);
  p += size / 32 * 32;
  size %= 32;
  std::memcpy(m_tail, p, size_t(size));
  m_tailSize = int(size);
}

std::uint64_t ByteHash::Value() const {
  std::uint64_t h = Rotl(m_lane[0], 1) + Rotl(m_lane[1], 7) + Rotl(m_lane[2], 12) + Rotl(m_lane[3], 18);
  h ^= std::uint64_t(m_size) * kP3;
  for (int i = 0; i < m_tailSize; ++i) h = Rotl(h ^ (m_tail[i] * kP1), 11) * kP2;
  return Mix(h);
}
