#pragma once
// Replaces a whole file so that it is either the old file or the new one, never a mix or an empty
// file: the bytes go to a temporary file beside it, each step is checked (write, sync, close), the
// rename happens only when all of them succeeded, and the folder is synced after it. A failure
// leaves the old file as it was and is reported to the caller.

#include <sys/types.h>

#include <QByteArray>
#include <QString>

class AtomicFile {
 public:
  // The system calls of a save. Tests hand in their own to make one step fail.
  class Io {
   public:
    virtual ~Io() = default;
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int Sync(int fd);
    // Some file systems (NFS, FUSE) report a failed write only here.
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    // Swaps two names in one step; fails with EINVAL or ENOSYS where the file system cannot.
    virtual int Exchange(const char* a, const char* b);
    virtual int SyncFolder(int fd);
  };

  explicit AtomicFile(QString path, Io* io = nullptr);

  // When set, the file that is replaced is kept under this name (moved, not copied).
  void SetBackupPath(const QString& backup) { m_backup = backup; }

  bool Write(const QByteArray& bytes);
  // The reason of the last failure, empty after a success.
  QString Error() const { return m_error; }

 private:
  bool Fail(const char* step, int err);
  bool Replace(const QByteArray& temp, const QByteArray& target);

  QString m_path;
  QString m_backup;
  Io* m_io;
  QString m_error;
};
