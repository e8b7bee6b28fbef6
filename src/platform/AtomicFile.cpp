#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#ifndef RENAME_EXCHANGE
#define RENAME_EXCHANGE (1 << 1)
#endif

ssize_t AtomicFile::Io::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int AtomicFile::Io::Sync(int fd) { return ::fsync(fd); }
int AtomicFile::Io::Close(int fd) { return ::close(fd); }
int AtomicFile::Io::Rename(const char* from, const char* to) { return ::rename(from, to); }
int AtomicFile::Io::Exchange(const char* a, const char* b) {
#ifdef SYS_renameat2
  return int(::syscall(SYS_renameat2, AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE));
#else
  (void)a, (void)b;
  errno = ENOSYS;
  return -1;
#endif
}
int AtomicFile::Io::SyncFolder(int fd) { return ::fsync(fd); }

namespace {

AtomicFile::Io& SystemIo() {
  static AtomicFile::Io io;
  return io;
}

// Owns a descriptor until it is handed to a checked close.
class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void reset(int fd) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = fd;
  }
  int get() const { return m_fd; }
  int release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

}  // namespace

AtomicFile::AtomicFile(QString path, Io* io) : m_path(std::move(path)), m_io(io ? io : &SystemIo()) {}

bool AtomicFile::Fail(const char* step, int err) {
  m_error = QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
  return false;
}

bool AtomicFile::Write(const QByteArray& bytes) {
  m_error.clear();
  if (m_path.isEmpty()) return Fail("open", ENOENT);
  const QByteArray target = QFile::encodeName(m_path);
  const QString folder = QFileInfo(m_path).absolutePath();
  const QByteArray dir = QFile::encodeName(folder);

  // A name of our own beside the target, so the rename stays inside one file system.
  QByteArray temp;
  Fd fd;
  for (int attempt = 0; attempt < 16 && fd.get() < 0; ++attempt) {
    temp = target + ".tmp-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    fd.reset(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0 && errno != EEXIST) return Fail("open", errno);
  }
  if (fd.get() < 0) return Fail("open", EEXIST);
  auto abandon = [&](const char* step, int err) {
    ::unlink(temp.constData());
    return Fail(step, err);
  };

  // The new file keeps the permissions of the one it replaces.
  struct stat old {};
  if (::stat(target.constData(), &old) == 0) ::fchmod(fd.get(), old.st_mode & 07777);

  const char* p = bytes.constData();
  size_t left = size_t(bytes.size());
  while (left > 0) {
    const ssize_t n = m_io->Write(fd.get(), p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return abandon("write", n < 0 ? errno : ENOSPC);
    p += n;
    left -= size_t(n);
  }
  if (m_io->Sync(fd.get()) != 0) return abandon("sync", errno);
  if (m_io->Close(fd.release()) != 0) return abandon("close", errno);
  if (!Replace(temp, target)) {
    const int err = errno;
    ::unlink(temp.constData());
    return Fail("rename", err);
  }

  // The rename is only durable once the folder itself reached the disk.
  Fd folderFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0 && m_io->SyncFolder(folderFd.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
    return Fail("sync folder", errno);
  return true;
}

bool AtomicFile::Replace(const QByteArray& temp, const QByteArray& target) {
  if (m_backup.isEmpty()) return m_io->Rename(temp.constData(), target.constData()) == 0;
  const QByteArray backup = QFile::encodeName(m_backup);
  // Swapping the names replaces the file in one step; the old one then moves on to the backup.
  if (m_io->Exchange(temp.constData(), target.constData()) == 0) {
    if (m_io->Rename(temp.constData(), backup.constData()) != 0) ::unlink(temp.constData());
    return true;
  }
  if (errno == ENOENT) return m_io->Rename(temp.constData(), target.constData()) == 0;  // no old file
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system that cannot swap: move the old file aside, and back again when the new one
  // cannot take its place.
  struct stat st {};
  const bool hadOld = ::stat(target.constData(), &st) == 0;
  if (hadOld && m_io->Rename(target.constData(), backup.constData()) != 0) return false;
  if (m_io->Rename(temp.constData(), target.constData()) != 0) {
    const int err = errno;
    if (hadOld) ::rename(backup.constData(), target.constData());
    errno = err;
    return false;
  }
  return true;
}
