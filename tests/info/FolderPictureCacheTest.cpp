// The playing folder's picture kept between looks: always what a fresh search of the folder
// finds, however the folder or its pictures change.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

#include "info/FolderPictureCache.h"
#include "info/modAlbumArt.h"

namespace {

struct Folder {
  QTemporaryDir dir, elsewhere;
  QString song = dir.filePath("song.mp3");
  bool Touch(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly);
  }
};

// Kept at once (no settling time), so that each change below meets a kept answer.
TEST(FolderPictureCache, EachChangeGivesWhatAFreshSearchFinds) {
  Folder f;
  ASSERT_TRUE(f.Touch(f.song));
  FolderPictureCache cache(-1);
  struct Step {
    const char* what;
    std::function<bool()> change;
  } steps[] = {
      {"nothing yet", [] { return true; }},
      {"asked again", [] { return true; }},
      {"a picture added", [&] { return f.Touch(f.dir.filePath("back.jpg")); }},
      {"a preferred picture as a link",
       [&] {
         return f.Touch(f.elsewhere.filePath("art.png")) &&
                QFile::link(f.elsewhere.filePath("art.png"), f.dir.filePath("cover.png"));
       }},
      {"asked again", [] { return true; }},
      // The folder itself is as it was: only the link's target went.
      {"the link's target gone", [&] { return QFile::remove(f.elsewhere.filePath("art.png")); }},
      {"asked again", [] { return true; }},
      // A name turned down for its missing target is not trusted to stay that way.
      {"the target back", [&] { return f.Touch(f.elsewhere.filePath("art.png")); }},
      {"the pictures removed",
       [&] {
         return QFile::remove(f.dir.filePath("cover.png")) && QFile::remove(f.dir.filePath("back.jpg"));
       }},
  };
  const QString expected[] = {"",         "",         "back.jpg",  "cover.png", "cover.png",
                              "back.jpg", "back.jpg", "cover.png", ""};
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].what);
    ASSERT_TRUE(steps[i].change());
    const QString fresh = modAlbumArt::FindFolderPicture(f.song);
    EXPECT_EQ(fresh, expected[i].isEmpty() ? QString() : f.dir.filePath(expected[i]));
    EXPECT_EQ(cache.Find(f.song), fresh);
  }
  // A song of another folder is that folder's answer.
  EXPECT_EQ(cache.Find(f.elsewhere.filePath("x.mp3")), QString());
}

}  // namespace
