#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QUrl>
#include <cerrno>

#include "app/ArtCache.h"

namespace {

qint64 Inode(const QString& path) {
  struct stat st {};
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? qint64(st.st_ino) : -1;
}

}  // namespace

TEST(ArtCache, FolderPictureEmbeddedPictureOnceOrNone) {
  QTemporaryDir dir;
  const QString d = dir.path();
  for (const char* sub : {"/folder", "/embedded", "/none"}) QDir().mkpath(d + sub);
  ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/info/v1.mp3", d + "/folder/song.mp3"));
  ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/info/pic300x200.png", d + "/folder/Cover.png"));
  ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/info/v24.mp3", d + "/embedded/song.mp3"));
  ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/info/v1.mp3", d + "/none/song.mp3"));
  const QString cache = d + "/cache/sonvale/art";

  ArtCache art(cache);
  EXPECT_EQ(art.PicturePath(d + "/folder/song.mp3"), d + "/folder/Cover.png");
  EXPECT_EQ(art.PictureUri(d + "/folder/song.mp3"), QUrl::fromLocalFile(d + "/folder/Cover.png").toString());
  EXPECT_EQ(art.PicturePath(d + "/none/song.mp3"), "");
  EXPECT_EQ(art.PictureUri(d + "/none/song.mp3"), "");
  EXPECT_FALSE(QDir(cache).exists()) << "nothing written for a folder picture or none";

  const QString png = art.PicturePath(d + "/embedded/song.mp3");
  ASSERT_FALSE(png.isEmpty());
  EXPECT_TRUE(png.startsWith(cache + "/") && png.endsWith(".png"));
  QFile written(png);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_TRUE(written.read(8).startsWith("\x89PNG")) << "the embedded JPEG is written as PNG";
  EXPECT_EQ(QImage(png).size(), QSize(16, 16));
  EXPECT_EQ(QFile::permissions(cache) & 0x0077, 0) << "the cache folder is the user's alone";
  // Another run (a new cache object) finds the file and leaves it as it is.
  const qint64 inode = Inode(png);
  EXPECT_EQ(ArtCache(cache).PicturePath(d + "/embedded/song.mp3"), png);
  EXPECT_EQ(Inode(png), inode);
  EXPECT_EQ(QDir(cache).entryList(QDir::Files).size(), 1);
}

namespace {

// A disk that fills up while the picture is written.
class FullDiskIo : public AtomicFile::Io {
 public:
  ssize_t Write(int fd, const void* data, size_t size) override {
    if (written > 0) return errno = ENOSPC, -1;
    const ssize_t n = AtomicFile::Io::Write(fd, data, std::min<size_t>(size, 16));
    if (n > 0) written += n;
    return n;
  }
  ssize_t written = 0;
};

}  // namespace

// A picture that could not be written whole is not offered, and leaves nothing a later run would
// take for it.
TEST(ArtCache, FailedWriteLeavesNoPicture) {
  QTemporaryDir dir;
  const QString d = dir.path();
  ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/info/v24.mp3", d + "/song.mp3"));
  const QString cache = d + "/art";
  FullDiskIo io;
  EXPECT_EQ(ArtCache(cache, &io).PicturePath(d + "/song.mp3"), "");
  EXPECT_GT(io.written, 0);
  EXPECT_TRUE(QDir(cache).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_FALSE(ArtCache(cache).PicturePath(d + "/song.mp3").isEmpty());
}
