// Which stored songs the start-up keeps, checked one after another as a load does: songs of one
// folder are judged from its listing after the first, and must come out exactly as a lookup of
// each whole path would judge them.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "model/clsItem.h"
#include "storage/SongFileCheck.h"

namespace {

struct Case {
  const char* name;
  bool kept;
};

class SongFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  void Touch(const QString& name) {
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Every case in turn through one checker, each beside the rule for its whole path alone. The
  // paths share their folder as a load's do.
  void Expect(SongFileCheck& check, const QString& folder, const std::vector<Case>& cases) {
    CompactText previous;
    for (const Case& c : cases) {
      clsItem song;
      song.File = CompactText::PathLike(folder + QLatin1Char('/') + QString::fromUtf8(c.name), previous);
      previous = song.File;
      EXPECT_EQ(check.Keep(song), c.kept) << c.name;
      EXPECT_EQ(SongFileCheck::Keep(QString(song.File)), c.kept) << c.name << " by its whole path";
    }
  }

  QTemporaryDir dir;
};

TEST_F(SongFiles, AFoldersSongsAreJudgedAsTheirWholePathsAre) {
  QDir().mkpath(Path("album/folder.mp3"));
  for (const char* name : {"album/01.mp3", "album/02.mp3", "album/03 長歌.flac", "album/Case.mp3"})
    Touch(name);
  ASSERT_EQ(::symlink("01.mp3", QFile::encodeName(Path("album/link.mp3")).constData()), 0);
  ASSERT_EQ(::symlink("folder.mp3", QFile::encodeName(Path("album/link to folder.mp3")).constData()), 0);
  ASSERT_EQ(::symlink("gone.mp3", QFile::encodeName(Path("album/dangling.mp3")).constData()), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(Path("album/fifo.mp3")).constData(), 0600), 0);
  SongFileCheck check;
  Expect(check, Path("album"),
         {{"01.mp3", true},
          {"02.mp3", true},
          {"missing.mp3", false},
          {"03 長歌.flac", true},
          {"case.mp3", false},
          {"link.mp3", true},
          {"link to folder.mp3", false},
          {"dangling.mp3", false},
          {"folder.mp3", false},
          {"fifo.mp3", false},
          {"02.mp", false},
          {"02.mp3", true}});
  // A folder that is not there keeps its songs (an unplugged drive); then back to one that is.
  Expect(check, Path("unplugged"), {{"01.mp3", true}, {"02.mp3", true}});
  Expect(check, Path("album"), {{"missing.mp3", false}, {"01.mp3", true}, {"Case.mp3", true}});
}

TEST_F(SongFiles, AFolderTooLargeToListIsLookedUpSongBySong) {
  // One whose listing passes a read, and one whose own size says so before any read (long names
  // get it there with fewer files).
  const QString longName = QString(200, u'x') + QStringLiteral(" %1.mp3");
  for (const auto& [folder, name] :
       {std::pair{"many", QStringLiteral("%1.mp3")}, std::pair{"huge", longName}}) {
    QDir().mkpath(Path(folder));
    const auto file = [folder = folder, name = name](int i) {
      return QString::fromLatin1(folder) + u'/' + name.arg(i);
    };
    int files = 0;
    if (name == longName) {
      struct stat st {};
      while (::stat(QFile::encodeName(Path(folder)).constData(), &st) == 0 &&
             st.st_size <= SongFileCheck::kLargeFolderBytes && files < 20000)
        for (int i = 0; i < 64; ++i) Touch(file(files++));
      if (st.st_size <= SongFileCheck::kLargeFolderBytes)
        GTEST_SKIP() << "this file system does not count a folder's entries into its size";
    } else {
      files = SongFileCheck::kListBytes / 16;  // an entry takes 24 bytes at least
      for (int i = 0; i < files; ++i) Touch(file(i));
    }
    const QByteArray first = name.arg(1).toUtf8(), last = name.arg(files - 1).toUtf8(),
                     past = name.arg(files).toUtf8(), again = name.arg(17).toUtf8();
    SongFileCheck check;
    Expect(check, Path(folder),
           {{first.constData(), true},
            {last.constData(), true},
            {past.constData(), false},
            {again.constData(), true}});
  }
}

}  // namespace
