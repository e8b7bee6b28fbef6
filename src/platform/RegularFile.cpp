#include "platform/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

#include "platform/RawName.h"

RegularFile::RegularFile(const QString& path) {
  if (path.isEmpty()) return;
  const int fd = ::open(RawName::ToBytes(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return;
  }
  // Regular files ignore the flag; it is dropped so that readers see an ordinary descriptor.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  m_fd = fd;
  m_size = qint64(st.st_size);
}

RegularFile::~RegularFile() {
  if (m_fd >= 0) ::close(m_fd);
}

int RegularFile::Release() {
  const int fd = m_fd;
  m_fd = -1;
  return fd;
}

bool RegularFile::OpenInto(QFile& file) {
  if (m_fd < 0) return false;
  if (!file.open(m_fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return false;
  m_fd = -1;
  return true;
}

bool RegularFile::Exists(const QString& path) {
  struct stat st {};
  return !path.isEmpty() && ::stat(RawName::ToBytes(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

qint64 RegularFile::FileSize(const QString& path) {
  struct stat st {};
  if (path.isEmpty() || ::stat(RawName::ToBytes(path).constData(), &st) != 0) return 0;
  return qint64(st.st_size);
}

QByteArray RegularFile::ReadAll(const QString& path, qint64 limit, bool* ok) {
  if (ok) *ok = false;
  RegularFile f(path);
  if (!f.IsOpen() || f.Size() > limit) return {};
  QFile file;
  if (!f.OpenInto(file)) return {};
  // Read one byte beyond the limit: a file that grew since it was measured is refused too.
  QByteArray bytes = file.read(limit + 1);
  if (bytes.size() > limit) return {};
  if (ok) *ok = true;
  return bytes;
}
