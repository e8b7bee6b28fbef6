#pragma once
// The bytes this process has read through read() and its kind so far (rchar of /proc/self/io); a
// waited-for child's count joins its parent's.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

inline std::uint64_t BytesRead() {
  char text[512];
  const int fd = ::open("/proc/self/io", O_RDONLY);
  const ssize_t n = fd >= 0 ? ::read(fd, text, sizeof text - 1) : -1;
  if (fd >= 0) ::close(fd);
  if (n <= 0) return 0;
  text[n] = '\0';
  const char* r = std::strstr(text, "rchar: ");
  return r ? std::strtoull(r + 7, nullptr, 10) : 0;
}
