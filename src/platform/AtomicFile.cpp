#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "platform/UniqueFd.h"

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
int AtomicFile::Io::Link(const char* from, const char* to) { return ::link(from, to); }
int AtomicFile::Io::SyncFolder(int fd) { return ::fsync(fd); }

namespace {

bool WriteAll(AtomicFile::Io& io, int fd, const char* p, size_t left) {
  while (left > 0) {
    const ssize_t n = io.Write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    p += n;
    left -= size_t(n);
  }
  return true;
}

// The bytes of `from` in a new file, synced and closed; false with errno.
bool CopyInto(AtomicFile::Io& io, const QByteArray& from, int to) {
  UniqueFd in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (in.get() < 0) return false;
  char buf[1 << 16];
  while (true) {
    const ssize_t n = ::read(in.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    if (!WriteAll(io, to, buf, size_t(n))) return false;
  }
  return io.Sync(to) == 0;
}

}  // namespace

AtomicFile::Io& AtomicFile::SystemIo() {
  static Io io;  // stateless: the system's own calls
  return io;
}

int AtomicFile::OpenTempBeside(const QByteArray& target, mode_t mode, int access, QByteArray& temp) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = target + kTempInfix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const int fd = ::open(temp.constData(), access | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

AtomicFile::AtomicFile(QString path, Io* io) : m_path(std::move(path)), m_io(io ? io : &SystemIo()) {}

bool AtomicFile::Fail(const char* step, int err) {
  m_error = QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
  return false;
}

QString AtomicFile::Target(const QString& path) {
  QByteArray at = QFile::encodeName(path);
  // As many links as the system itself follows before it gives up.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(at.constData(), &st) != 0) {
      if (hops == 0) return path;
      const QString missing = QFile::decodeName(at);
      return QFileInfo(QFileInfo(missing).absolutePath()).isDir() ? missing : path;
    }
    if (!S_ISLNK(st.st_mode)) return hops == 0 || S_ISREG(st.st_mode) ? QFile::decodeName(at) : path;
    char buf[PATH_MAX];
    const ssize_t n = ::readlink(at.constData(), buf, sizeof buf);
    if (n <= 0 || size_t(n) >= sizeof buf) return path;
    QByteArray next(buf, n);
    if (!next.startsWith('/')) {
      const qsizetype slash = at.lastIndexOf('/');
      next = (slash >= 0 ? at.left(slash + 1) : QByteArray()) + next;
    }
    at = next;
  }
  return path;
}

bool AtomicFile::Write(const QByteArray& bytes) {
  m_error.clear();
  if (m_path.isEmpty()) return Fail("open", ENOENT);
  const QString targetPath = Target(m_path);
  const QByteArray target = QFile::encodeName(targetPath);
  const QByteArray dir = QFile::encodeName(QFileInfo(targetPath).absolutePath());

  QByteArray temp;
  UniqueFd fd(OpenTempBeside(target, m_mode, O_WRONLY, temp));
  if (fd.get() < 0) return Fail("open", errno);
  auto abandon = [&](const char* step, int err) {
    ::unlink(temp.constData());
    return Fail(step, err);
  };
  if (!WriteAll(*m_io, fd.get(), bytes.constData(), size_t(bytes.size()))) return abandon("write", errno);
  if (m_io->Sync(fd.get()) != 0) return abandon("sync", errno);
  if (m_io->Close(fd.release()) != 0) return abandon("close", errno);
  if (!Replace(temp, target)) {
    const int err = errno;
    ::unlink(temp.constData());
    return Fail("rename", err);
  }

  // The rename is only durable once the folder itself reached the disk.
  UniqueFd folderFd(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0 && m_io->SyncFolder(folderFd.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
    return Fail("sync folder", errno);
  return true;
}

bool AtomicFile::Replace(const QByteArray& temp, const QByteArray& target) {
  // Only a file that holds something is worth a backup: an empty file, a FIFO or a device put in
  // its place must never take the place of the good copy.
  struct stat old {};
  const bool keep = !m_backupSuffix.isEmpty() && ::lstat(target.constData(), &old) == 0 &&
                    S_ISREG(old.st_mode) && old.st_size > 0;
  if (!keep) return m_io->Rename(temp.constData(), target.constData()) == 0;
  const QByteArray backup = target + QFile::encodeName(m_backupSuffix);
  // Swapping the names replaces the file in one step; the old one then moves on to the backup.
  if (m_io->Exchange(temp.constData(), target.constData()) == 0) {
    if (m_io->Rename(temp.constData(), backup.constData()) != 0) ::unlink(temp.constData());
    return true;
  }
  if (errno == ENOENT) return m_io->Rename(temp.constData(), target.constData()) == 0;  // no old file
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return false;
  // A file system that cannot swap: the backup is made first, beside the old file that stays in
  // place, and then one rename puts the new file over the old, so the name never goes missing.
  return KeepBackup(target, backup) && m_io->Rename(temp.constData(), target.constData()) == 0;
}

bool AtomicFile::KeepBackup(const QByteArray& target, const QByteArray& backup) {
  QByteArray kept;
  auto abandon = [&] {
    const int err = errno;
    ::unlink(kept.constData());
    errno = err;
    return false;
  };
  // A second name costs nothing, whatever the size of the file; a file system without them gets
  // a copy.
  bool linked = false;
  for (int attempt = 0; attempt < 16 && !linked; ++attempt) {
    kept = target + kTempInfix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    linked = m_io->Link(target.constData(), kept.constData()) == 0;
    if (!linked && errno != EEXIST) break;
  }
  if (!linked) {
    UniqueFd fd(OpenTempBeside(target, m_mode, O_WRONLY, kept));
    if (fd.get() < 0) return false;
    if (!CopyInto(*m_io, target, fd.get())) return abandon();
    if (m_io->Close(fd.release()) != 0) return abandon();
  }
  if (m_io->Rename(kept.constData(), backup.constData()) != 0) return abandon();
  return true;
}
