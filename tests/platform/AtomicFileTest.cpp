#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>

#include "platform/AtomicFile.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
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

TEST(AtomicFile, ReplacesWholeKeepsModeAndBackup) {
  for (bool exchange : {true, false}) {
    SCOPED_TRACE(exchange ? "exchange" : "two renames");
    QTemporaryDir dir;
    const QString path = dir.filePath("Database.db"), bak = path + ".bak";
    NoExchange noExchange;
    AtomicFile::Io* io = exchange ? nullptr : &noExchange;

    AtomicFile first(path, io);
    first.SetBackupPath(bak);
    ASSERT_TRUE(first.Write("one")) << first.Error().toStdString();
    EXPECT_EQ(ReadAll(path), "one");
    EXPECT_FALSE(QFile::exists(bak));  // nothing was there to keep
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);

    for (const char* next : {"two", "three"}) {
      AtomicFile f(path, io);
      f.SetBackupPath(bak);
      const QByteArray previous = ReadAll(path);
      ASSERT_TRUE(f.Write(next));
      EXPECT_EQ(ReadAll(path), next);
      EXPECT_EQ(ReadAll(bak), previous);
    }
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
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
