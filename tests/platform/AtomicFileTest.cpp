#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>

#include "platform/AtomicFile.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Writes at most a few bytes per call, as a pipe-like or interrupted write may.
class ShortWrites : public AtomicFile::Io {
 public:
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (++calls % 3 == 0) return errno = EINTR, -1;
    return AtomicFile::Io::Write(fd, data, std::min<size_t>(size, 7));
  }
  int calls = 0;
};

// A file system that cannot swap two names in one step.
class NoExchange : public AtomicFile::Io {
 public:
  int Exchange(const char*, const char*) override { return errno = EINVAL, -1; }
};

}  // namespace

TEST(AtomicFile, ReplacesWholeWithItsOwnModeAndKeepsTheBackup) {
  for (bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "exchange" : "two renames");
    QTemporaryDir dir;
    const QString path = dir.filePath("Database.db"), bak = path + ".bak";
    NoExchange noExchange;
    AtomicFile::Io* io = exchange ? nullptr : &noExchange;

    AtomicFile first(path, io);
    first.SetBackupSuffix(".bak");
    ASSERT_TRUE(first.Write("one")) << first.Error().toStdString();
    EXPECT_EQ(ReadAll(path), "one");
    EXPECT_FALSE(QFile::exists(bak));  // nothing was there to keep
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    for (const char* next : {"two", "three"}) {
      AtomicFile f(path, io);
      f.SetBackupSuffix(".bak");
      const QByteArray previous = ReadAll(path);
      ASSERT_TRUE(f.Write(next));
      EXPECT_EQ(ReadAll(path), next);
      EXPECT_EQ(ReadAll(bak), previous);
    }
    // The mode a settings file is made with, not the one the replaced file had.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, AtomicFile::kSettingsMode & ~Umask());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left
  }
}

TEST(AtomicFile, ShortAndInterruptedWritesStillWriteEverything) {
  QTemporaryDir dir;
  const QString path = dir.filePath("Setting.ini");
  QByteArray bytes;
  for (int i = 0; i < 500; ++i) bytes += QByteArray::number(i) + ',';
  ShortWrites io;
  ASSERT_TRUE(AtomicFile(path, &io).Write(bytes));
  EXPECT_EQ(ReadAll(path), bytes);
  EXPECT_GT(io.calls, 100);
}

TEST(AtomicFile, UncreatableFileIsReported) {
  QTemporaryDir dir;
  AtomicFile f(dir.filePath("no/such/folder/Setting.ini"));
  EXPECT_FALSE(f.Write("x"));
  EXPECT_FALSE(f.Error().isEmpty());
  EXPECT_FALSE(AtomicFile(QString()).Write("x"));
}

namespace {

struct Umask022 {
  Umask022() : old(::umask(022)) {}
  ~Umask022() { ::umask(old); }
  mode_t old;
};

bool IsLink(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

mode_t ModeOf(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

}  // namespace

// A link is written through to its file, which is replaced in one step while the link stays a
// link (a file kept in a synced folder); a link to what is not a file is replaced by a file. The
// new file has the writer's mode whatever was there before.
TEST(AtomicFile, WritesThroughLinksWithItsOwnMode) {
  const Umask022 umask;
  enum class Lands { Target, Name };
  const struct {
    const char* name;
    // Makes what stands at `name` in `dir`; the file a write should land in, relative to `dir`.
    std::function<void(const QString& dir, const QByteArray& name)> make;
    Lands lands;
    const char* target;
  } cases[] = {
      {"link to a file elsewhere",
       [](const QString& d, const QByteArray& n) {
         QDir().mkpath(d + "/synced");
         QFile f(d + "/synced/real");
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("old");
         f.close();
         ASSERT_EQ(::chmod(QFile::encodeName(d + "/synced/real").constData(), 0666), 0);
         ASSERT_EQ(::symlink(QFile::encodeName(d + "/synced/real").constData(), n.constData()), 0);
       },
       Lands::Target, "synced/real"},
      {"relative link to a relative link",
       [](const QString& d, const QByteArray& n) {
         QDir().mkpath(d + "/a/b");
         QFile f(d + "/a/b/real");
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("old");
         f.close();
         ASSERT_EQ(::symlink("b/real", QFile::encodeName(d + "/a/hop").constData()), 0);
         ASSERT_EQ(::symlink("a/hop", n.constData()), 0);
       },
       Lands::Target, "a/b/real"},
      {"link to a file not made yet",
       [](const QString& d, const QByteArray& n) {
         QDir().mkpath(d + "/synced");
         ASSERT_EQ(::symlink("synced/later", n.constData()), 0);
       },
       Lands::Target, "synced/later"},
      {"link into a missing folder",
       [](const QString&, const QByteArray& n) {
         ASSERT_EQ(::symlink("/no/such/folder/f", n.constData()), 0);
       },
       Lands::Name, nullptr},
      {"link to /dev/zero",
       [](const QString&, const QByteArray& n) { ASSERT_EQ(::symlink("/dev/zero", n.constData()), 0); },
       Lands::Name, nullptr},
      {"link to a fifo",
       [](const QString& d, const QByteArray& n) {
         ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/fifo").constData(), 0666), 0);
         ASSERT_EQ(::symlink("fifo", n.constData()), 0);
       },
       Lands::Name, nullptr},
      {"link to a folder",
       [](const QString& d, const QByteArray& n) {
         QDir().mkpath(d + "/folder");
         ASSERT_EQ(::symlink("folder", n.constData()), 0);
       },
       Lands::Name, nullptr},
      {"loop of links",
       [](const QString& d, const QByteArray& n) {
         ASSERT_EQ(::symlink("other", n.constData()), 0);
         ASSERT_EQ(::symlink(n.constData(), QFile::encodeName(d + "/other").constData()), 0);
       },
       Lands::Name, nullptr},
      {"world-writable file",
       [](const QString&, const QByteArray& n) {
         QFile f(QFile::decodeName(n));
         ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         f.write("old");
         f.close();
         ASSERT_EQ(::chmod(n.constData(), 0666), 0);
       },
       Lands::Name, nullptr},
  };
  for (const auto& c : cases) {
    for (const mode_t mode : {AtomicFile::kDataMode, AtomicFile::kSettingsMode}) {
      SCOPED_TRACE(std::string(c.name) + (mode == AtomicFile::kDataMode ? ", data" : ", settings"));
      QTemporaryDir dir;
      const QString name = dir.filePath("Database.db");
      c.make(dir.path(), QFile::encodeName(name));
      const QString lands = c.lands == Lands::Target ? dir.filePath(c.target) : name;
      const bool hadFile = QFileInfo(lands).isFile();
      AtomicFile f(name);
      f.SetMode(mode);
      f.SetBackupSuffix(".bak");
      ASSERT_TRUE(f.Write("new")) << f.Error().toStdString();
      EXPECT_EQ(ReadAll(lands), "new");
      EXPECT_EQ(ModeOf(lands), S_IFREG | mode);
      EXPECT_EQ(IsLink(name), c.lands == Lands::Target);
      // A backup is only ever the regular file that was replaced, beside it.
      EXPECT_FALSE(QFileInfo::exists(name + ".bak") && lands != name);
      EXPECT_EQ(ReadAll(lands + ".bak"), hadFile ? QByteArray("old") : QByteArray("<missing>"));
      if (hadFile) {
        EXPECT_EQ(ModeOf(lands + ".bak") & S_IFMT, mode_t(S_IFREG));
      }
    }
  }
}
