#pragma once
// Substring search for the short needles of the search box. glibc's memmem prepares each call
// for needles of any length, which costs more than the search itself on keys of a hundred bytes;
// scanning for the first byte with memchr and comparing the rest is several times faster there.

#include <cstddef>
#include <cstring>

namespace ByteSearch {

inline bool Contains(const char* hay, std::size_t hayLength, const char* needle, std::size_t needleLength) {
  if (needleLength == 0) return true;
  if (needleLength > hayLength) return false;
  const char first = needle[0];
  const char* const last = hay + (hayLength - needleLength);
  for (const char* p = hay; p <= last;) {
    p = static_cast<const char*>(std::memchr(p, first, std::size_t(last - p) + 1));
    if (!p) return false;
    if (std::memcmp(p + 1, needle + 1, needleLength - 1) == 0) return true;
    ++p;
  }
  return false;
}

}  // namespace ByteSearch
