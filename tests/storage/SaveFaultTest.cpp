#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "StorageTestUtil.h"
#include "platform/AtomicFile.h"
#include "platform/IniFile.h"
#include "storage/ModDatabase.h"
#include "storage/PlaylistPage.h"

namespace {

using StorageTest::ReadAll;
using StorageTest::WriteFile;

enum class Step { Write, Flush, Sync, Rename, None };

// Fails one step of every save that goes through it, as a full or broken disk does.
class FailingIo : public AtomicFile::Io {
 public:
  explicit FailingIo(Step step) : m_step(step) {}
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (m_step == Step::Write) return errno = ENOSPC, -1;
    return AtomicFile::Io::Write(fd, data, size);
  }
  int Sync(int fd) override {
    if (m_step == Step::Sync) return errno = EIO, -1;
    return AtomicFile::Io::Sync(fd);
  }
  int Close(int fd) override {
    if (m_step == Step::Flush) {
      AtomicFile::Io::Close(fd);
      return errno = EDQUOT, -1;  // what NFS reports for writes it could not complete
    }
    return AtomicFile::Io::Close(fd);
  }
  int Rename(const char* from, const char* to) override {
    if (m_step == Step::Rename) return errno = EIO, -1;
    return AtomicFile::Io::Rename(from, to);
  }
  int Exchange(const char* a, const char* b) override {
    if (m_step == Step::Rename) return errno = EIO, -1;
    return AtomicFile::Io::Exchange(a, b);
  }

 private:
  Step m_step;
};

// Small enough to sit in a write buffer until the file is closed: where a full disk was noticed
// too late.
std::unique_ptr<PlaylistPage> NewPage() {
  auto page = std::make_unique<PlaylistPage>();
  page->Title = "new";
  for (int i = 0; i < 3; ++i) {
    auto it = std::make_shared<clsItem>();
    it->File = QString("/music/%1/a name long enough to need many blocks.mp3").arg(i);
    it->FullTitle = "song";
    page->List.ArrAdd(it);
  }
  return page;
}

// The three files the program writes, each given a new content larger than its old one.
struct Writer {
  const char* name;
  const char* file;
  std::function<bool(const QString& path, AtomicFile::Io* io)> save;
};

std::vector<Writer> Writers() {
  return {
      {"Setting.ini", "Setting.ini",
       [](const QString& path, AtomicFile::Io* io) {
         IniFile ini = IniFile::Load(path);
         ini.SetValue("Setting", "FolderPath", QString(200, 'x'));
         return ini.Save(path, io);
       }},
      {"Database.db", "Database.db",
       [](const QString& path, AtomicFile::Io* io) {
         const auto page = NewPage();
         return ModDatabase::Save(path, {page.get()}, 0, io);
       }},
      {"export", "list.m3u8",
       [](const QString& path, AtomicFile::Io* io) {
         return NewPage()->SaveList(path, QFileInfo(path).absolutePath() + '/', io);
       }},
  };
}

QByteArray OldBytes(const char* file) { return QByteArray("[Setting]\r\nSavedVolume=7000\r\n") + file; }

QStringList FilesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

}  // namespace

// Every step of every save failing in turn: the failure is reported, the old file is byte for
// byte what it was, and nothing is left beside it.
TEST(SaveFaults, EachStepFailingLeavesTheOldFile) {
  for (const Writer& w : Writers()) {
    for (Step step : {Step::Write, Step::Flush, Step::Sync, Step::Rename}) {
      SCOPED_TRACE(std::string(w.name) + " step " + std::to_string(int(step)));
      QTemporaryDir dir;
      const QString path = dir.filePath(w.file);
      ASSERT_TRUE(WriteFile(path, OldBytes(w.file)));
      const QStringList before = FilesIn(dir.path());
      FailingIo io(step);
      EXPECT_FALSE(w.save(path, &io));
      EXPECT_EQ(ReadAll(path), OldBytes(w.file));
      EXPECT_EQ(FilesIn(dir.path()), before);
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(w.file);
    ASSERT_TRUE(WriteFile(path, OldBytes(w.file)));
    FailingIo none(Step::None);
    EXPECT_TRUE(w.save(path, &none)) << w.name;
    EXPECT_GT(ReadAll(path).size(), 150) << w.name;
  }
}

namespace {

// A real disk that is full: a small tmpfs where this process may mount one, filled to the last
// page; otherwise a file-size limit in a child process, which fails the writes part way the same.
class FullDisk {
 public:
  explicit FullDisk(const QString& folder) : m_folder(folder) {
    m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        "size=256k,mode=0700") == 0;
  }
  ~FullDisk() {
    if (m_mounted) ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  bool Mounted() const { return m_mounted; }
  // Takes every free block of the tmpfs.
  void Fill() {
    QFile filler(m_folder + "/filler");
    ASSERT_TRUE(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray block(4096, 'f');
    while (filler.write(block) == block.size()) {
    }
  }

 private:
  QString m_folder;
  bool m_mounted = false;
};

// Runs `save` in a child whose files cannot grow beyond 64 bytes; true when it reported success.
bool SavedUnderSizeLimit(const std::function<bool()>& save) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    rlimit lim{64, 64};
    setrlimit(RLIMIT_FSIZE, &lim);
    _exit(save() ? 1 : 0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return !WIFEXITED(status) || WEXITSTATUS(status) != 0;
}

}  // namespace

class FullDiskSave : public ::testing::TestWithParam<bool> {};

TEST_P(FullDiskSave, OldFilesStayByteIdenticalAndTheFailureIsReported) {
  const bool tmpfs = GetParam();
  QTemporaryDir base;
  const QString folder = base.filePath("disk");
  ASSERT_TRUE(QDir().mkpath(folder));
  FullDisk disk(folder);
  if (tmpfs && !disk.Mounted()) GTEST_SKIP() << "no permission to mount a tmpfs";
  for (const Writer& w : Writers()) ASSERT_TRUE(WriteFile(folder + '/' + w.file, OldBytes(w.file)));
  if (tmpfs) disk.Fill();

  const QString ini = folder + "/Setting.ini";
  // One settings value changed, as the settings object writes it.
  auto writeSetting = [&ini] {
    IniFile file = IniFile::Load(ini);
    file.SetValue("Setting", "FolderPath", QString(200, 'y'));
    return file.Save(ini);
  };
  for (const Writer& w : Writers()) {
    SCOPED_TRACE(w.name);
    const QString path = folder + '/' + w.file;
    const bool saved =
        tmpfs ? w.save(path, nullptr) : SavedUnderSizeLimit([&] { return w.save(path, nullptr); });
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(path), OldBytes(w.file));
  }
  // The settings call the program makes, and the export as the command line reports it.
  if (tmpfs) {
    EXPECT_FALSE(writeSetting());
  } else {
    EXPECT_FALSE(SavedUnderSizeLimit(writeSetting));
  }
  EXPECT_EQ(ReadAll(ini), OldBytes("Setting.ini"));
}

INSTANTIATE_TEST_SUITE_P(Disk, FullDiskSave, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Tmpfs" : "FileSizeLimit"; });
