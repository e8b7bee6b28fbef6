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
    // A second name for a file; fails with EPERM where the file system has none (vfat).
    virtual int Link(const char* from, const char* to);
    virtual int SyncFolder(int fd);
  };

  // The permissions a new file is made with (the umask still applies), whatever it replaces.
  static constexpr mode_t kSettingsMode = 0644;
  static constexpr mode_t kDataMode = 0600;
  // Leftovers of writes that never finished are named the target's name followed by this.
  static constexpr char kTempInfix[] = ".tmp-";

  explicit AtomicFile(QString path, Io* io = nullptr);

  void SetMode(mode_t mode) { m_mode = mode; }
  // When set, the file that is replaced is kept as the replaced file's name followed by this
  // suffix; only a regular file that holds something is kept, anything else leaves the backup
  // as it was.
  void SetBackupSuffix(const QString& suffix) { m_backupSuffix = suffix; }

  bool Write(const QByteArray& bytes);
  // The reason of the last failure, empty after a success.
  QString Error() const { return m_error; }

  // The file that a write of `path` replaces. A symbolic link is written through, so that it
  // stays a link to its file (a database kept in a synced folder): its target when that is a
  // regular file, or is missing from a folder that is there. A link to anything else (a device,
  // a FIFO, a folder, a loop) is itself replaced by a regular file.
  static QString Target(const QString& path);
  // A new file of our own beside `target` (`target` + kTempInfix + a random part), opened with
  // `access` (O_WRONLY, O_RDWR) and `mode`, so that a rename over `target` stays inside one file
  // system; -1 with errno when none could be made.
  static int OpenTempBeside(const QByteArray& target, mode_t mode, int access, QByteArray& temp);
  // The system's own calls.
  static Io& SystemIo();

 private:
  bool Fail(const char* step, int err);
  bool Replace(const QByteArray& temp, const QByteArray& target);
  bool KeepBackup(const QByteArray& target, const QByteArray& backup);

  QString m_path;
  QString m_backupSuffix;
  mode_t m_mode = kSettingsMode;
  Io* m_io;
  QString m_error;
};
