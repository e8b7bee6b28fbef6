#include "info/TagFdStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {
constexpr long kMoveChunk = 1 << 20;
}

void TagFdStream::Fail(int err) {
  if (m_error == 0) m_error = err != 0 ? err : EIO;
}

TagLib::ByteVector TagFdStream::readBlock(unsigned long length) {
  TagLib::ByteVector out(static_cast<unsigned int>(length), '\0');
  std::size_t done = 0;
  while (done < length) {
    const ssize_t n = ::pread(m_fd, out.data() + done, length - done, m_pos + long(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += std::size_t(n);
  }
  out.resize(static_cast<unsigned int>(done));
  m_pos += long(done);
  return out;
}

bool TagFdStream::WriteAt(const char* data, std::size_t size, long at) {
  if (m_error != 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(m_fd, data + done, size - done, at + long(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Fail(n < 0 ? errno : ENOSPC);
      return false;
    }
    done += std::size_t(n);
  }
  return true;
}

void TagFdStream::writeBlock(const TagLib::ByteVector& data) {
  if (WriteAt(data.data(), data.size(), m_pos)) m_pos += long(data.size());
}

bool TagFdStream::MoveTail(long from, long to) {
  const long end = length();
  if (from == to) return true;
  if (from >= end) {
    // Nothing behind the block: a shrinking block still ends the file where it now ends.
    if (to < from) truncate(to);
    return m_error == 0;
  }
  std::vector<char> buf(std::size_t(std::min(kMoveChunk, end - from)));
  const auto readAt = [&](long at, long n) {
    long done = 0;
    while (done < n) {
      const ssize_t got = ::pread(m_fd, buf.data() + done, std::size_t(n - done), at + done);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        Fail(got < 0 ? errno : EIO);
        return false;
      }
      done += got;
    }
    return true;
  };
  if (to > from) {
    // Growing: from the end backwards, so that nothing is overwritten before it was moved.
    for (long left = end - from; left > 0;) {
      const long n = std::min<long>(left, long(buf.size()));
      left -= n;
      if (!readAt(from + left, n) || !WriteAt(buf.data(), std::size_t(n), to + left)) return false;
    }
  } else {
    for (long done = 0; done < end - from;) {
      const long n = std::min<long>(end - from - done, long(buf.size()));
      if (!readAt(from + done, n) || !WriteAt(buf.data(), std::size_t(n), to + done)) return false;
      done += n;
    }
    truncate(to + (end - from));
  }
  return m_error == 0;
}

void TagFdStream::insert(const TagLib::ByteVector& data, unsigned long start, unsigned long replace) {
  const long at = long(start);
  if (!MoveTail(at + long(replace), at + long(data.size()))) return;
  if (WriteAt(data.data(), data.size(), at)) m_pos = at + long(data.size());
}

void TagFdStream::removeBlock(unsigned long start, unsigned long length) {
  const long at = long(start);
  MoveTail(at + long(length), at);
}

void TagFdStream::seek(long offset, Position p) {
  switch (p) {
    case Beginning:
      m_pos = offset;
      break;
    case Current:
      m_pos += offset;
      break;
    case End:
      m_pos = length() + offset;
      break;
  }
  m_pos = std::max(0L, m_pos);
}

long TagFdStream::length() {
  struct stat st {};
  return ::fstat(m_fd, &st) == 0 ? long(st.st_size) : 0;
}

void TagFdStream::truncate(long length) {
  if (m_error == 0 && ::ftruncate(m_fd, length) != 0) Fail(errno);
}
