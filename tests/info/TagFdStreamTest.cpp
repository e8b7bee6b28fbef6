// The stream TagLib rewrites a copy through: blocks inserted, replaced and removed anywhere give the
// bytes the same edit of a plain array gives, over more than one move buffer, and a failed write is
// remembered.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>

#include "info/TagFdStream.h"

namespace {

QByteArray Pattern(qsizetype n, char seed) {
  QByteArray b(n, '\0');
  for (qsizetype i = 0; i < n; ++i) b[i] = char(seed + i * 7 % 251);
  return b;
}

TagLib::ByteVector Bv(const QByteArray& b) { return TagLib::ByteVector(b.constData(), unsigned(b.size())); }

}  // namespace

TEST(TagFdStream, EditsGiveTheBytesOfTheSameEditOfAnArray) {
  constexpr qsizetype kBig = (1 << 20) * 5 / 2;  // two and a half move buffers
  struct Case {
    const char* what;
    qsizetype size, start, replace, insert;  // insert < 0: removeBlock of `replace` bytes
  };
  const Case cases[] = {
      {"grow at the start", kBig, 0, 10, 5000},        {"shrink at the start", kBig, 0, 5000, 10},
      {"grow in the middle", kBig, kBig / 2, 0, 333},  {"same size", 1000, 100, 50, 50},
      {"grow at the end", 1000, 1000, 0, 64},          {"shrink up to the end", 1000, 900, 100, 20},
      {"remove in the middle", kBig, 1000, 70000, -1}, {"remove the tail", 1000, 600, 400, -1},
  };
  QTemporaryDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QByteArray expected = Pattern(c.size, 'a');
    const QString path = dir.filePath("f");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_EQ(f.write(expected), c.size);
    f.flush();
    TagFdStream s(f.handle(), "f.flac");
    if (c.insert < 0) {
      s.removeBlock(unsigned(c.start), unsigned(c.replace));
      expected.remove(c.start, c.replace);
    } else {
      const QByteArray data = Pattern(c.insert, 'Z');
      s.insert(Bv(data), unsigned(c.start), unsigned(c.replace));
      expected.replace(c.start, c.replace, data);
    }
    EXPECT_EQ(s.Error(), 0);
    EXPECT_EQ(s.length(), long(expected.size()));
    s.seek(0);
    const TagLib::ByteVector all = s.readBlock(unsigned(expected.size() + 10));
    EXPECT_TRUE(QByteArray(all.data(), all.size()) == expected);
  }
}

TEST(TagFdStream, AFailedWriteIsRememberedAndStopsTheRest) {
  QTemporaryDir dir;
  const QString path = dir.filePath("f");
  const pid_t child = ::fork();
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT, 0600);
    TagFdStream s(fd, "f.flac");
    s.writeBlock(Bv(Pattern(3000, 'a')));
    if (s.Error() != 0) ::_exit(1);
    s.insert(Bv(Pattern(3000, 'b')), 0, 0);  // past the limit
    const int err = s.Error();
    s.writeBlock(Bv(Pattern(10, 'c')));
    ::_exit(err == EFBIG && s.Error() == EFBIG ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
