#include "info/SafeTagWrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <taglib/fileref.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

#include "info/TagFdStream.h"

namespace {

AtomicFile::Io& SystemIo() {
  static AtomicFile::Io io;
  return io;
}

class Fd {
 public:
  explicit Fd(int fd = -1) : m_fd(fd) {}
  ~Fd() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return m_fd; }
  int release() {
    const int fd = m_fd;
    m_fd = -1;
    return fd;
  }

 private:
  int m_fd;
};

int OpenTemp(const QByteArray& target, mode_t mode, QByteArray& temp) {
  for (int attempt = 0; attempt < 16; ++attempt) {
    temp = target + AtomicFile::kTempInfix + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
    const int fd = ::open(temp.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

bool CopyAll(AtomicFile::Io& io, int from, int to) {
  char buf[1 << 16];
  while (true) {
    const ssize_t n = ::read(from, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = io.Write(to, buf + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w == 0) errno = ENOSPC;
        return false;
      }
      done += w;
    }
  }
}

}  // namespace

SafeTagWrite::SafeTagWrite(AtomicFile::Io* io) : m_io(io ? io : &SystemIo()) {}

bool SafeTagWrite::Fail(const char* step, int err) {
  m_error = QString::fromLatin1(step) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
  return false;
}

bool SafeTagWrite::Apply(const QString& path, const Change& change) {
  m_error.clear();
  m_readOnly = false;
  const QString targetPath = AtomicFile::Target(path);
  const QByteArray target = QFile::encodeName(targetPath);
  const QByteArray dir = QFile::encodeName(QFileInfo(targetPath).absolutePath());

  Fd in(::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (in.get() < 0) return Fail("open", errno);
  struct stat st {};
  if (::fstat(in.get(), &st) != 0) return Fail("open", errno);
  if (!S_ISREG(st.st_mode)) return Fail("open", EINVAL);
  // The rename would replace a file its owner marked read-only (and root may write any file):
  // the permission bits decide, as well as the system's own answer.
  if ((st.st_mode & 0222) == 0 || ::access(target.constData(), W_OK) != 0) {
    m_readOnly = true;
    return Fail("open", EACCES);
  }

  QByteArray temp;
  Fd out(OpenTemp(target, st.st_mode & 07777, temp));
  if (out.get() < 0) {
    if (errno == EROFS || errno == EACCES) m_readOnly = true;
    return Fail("open", errno);
  }
  auto abandon = [&](const char* step, int err) {
    ::unlink(temp.constData());
    return Fail(step, err);
  };
  // The umask may have taken bits away that the song had.
  if (::fchmod(out.get(), st.st_mode & 07777) != 0) return abandon("open", errno);
  if (!CopyAll(*m_io, in.get(), out.get())) return abandon("write", errno);

  {
    TagFdStream stream(out.get(), target);
    TagLib::FileRef ref(&stream, false);
    TagLib::File* file = ref.file();
    if (!file || !file->isValid()) return abandon("read tags", EINVAL);
    const bool changed = change(*file);
    if (stream.Error() != 0) return abandon("write", stream.Error());
    if (!changed) return abandon("write tags", EIO);
  }
  if (m_io->Sync(out.get()) != 0) return abandon("sync", errno);
  if (m_io->Close(out.release()) != 0) return abandon("close", errno);
  if (m_io->Rename(temp.constData(), target.constData()) != 0) return abandon("rename", errno);

  Fd folder(::open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0 && m_io->SyncFolder(folder.get()) != 0 && errno != EINVAL && errno != ENOTSUP)
    return Fail("sync folder", errno);
  return true;
}
