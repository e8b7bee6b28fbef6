// The player end to end with a song whose name is not UTF-8 (a Big5 name, as old archives hold)
// and with an image whose cue sheet is inside it: what the window shows, what plays.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QMimeData>

#include "PlayerSupport.h"
#include "info/modLrc.h"
#include "platform/RawName.h"

using namespace e2e;

namespace {

// A file manager's drop: file addresses whose escapes are the names' bytes.
void DropAddresses(QWidget* target, const QStringList& paths) {
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl(RawName::FileUrl(p));
  DropUrls(target, urls);
}

bool WriteRaw(const QByteArray& path, const QByteArray& bytes) {
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  ::close(fd);
  return ok;
}

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

class NameAndSheet : public Player {};

TEST_F(NameAndSheet, ABig5NamedSongPlaysWithItsLyricsAndStaysAfterARestart) {
  // 你好.wav and 你好.lrc in Big5, in a folder of that name too.
  const QByteArray folder = QFile::encodeName(root) + "/\xa7\x41\xa6n";
  ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
  const QByteArray song = folder + "/\xa7\x41\xa6n.wav";
  ASSERT_TRUE(WriteRaw(song, ReadAll(root + "/music/01 alpha.wav")));
  ASSERT_TRUE(WriteRaw(folder + "/\xa7\x41\xa6n.lrc", "[00:00.00]\xb2\xc4\xa4\x40\xa6\xe6\n"));  // 第一行
  const QString path = RawName::FromBytes(song);

  auto w = Start();
  DropAddresses(Rows(*w), {path});
  ASSERT_EQ(Page(*w)->List().ListCount(), 1);
  EXPECT_EQ(QString(Page(*w)->List().ArrItem(0)->File), path);
  DoubleClick(Rows(*w), RowPoint(*w, 0));
  ASSERT_TRUE(StreamActive(*w));
  EXPECT_EQ(w->NowTitle, QStringLiteral("你好"));
  // Its details are read from the file: not the 0 kbps and 0:00 of a file that was not found.
  EXPECT_GT(Page(*w)->List().ArrItem(0)->BitRate, 0);
  EXPECT_GT(Page(*w)->List().ArrItem(0)->Time, 0.0f);
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->Lyrics().LrcLoaded; }, 3000));
  EXPECT_EQ(w->Lyrics().LrcSource, QStringLiteral("file"));
  ASSERT_GE(w->Lyrics().LrcLines.size(), 1u);
  EXPECT_EQ(w->Lyrics().LrcLines[0].LyricText, QStringLiteral("第一行"));
  ModBass::SetPositionBytes(w->audio().Library(), w->audio().CurrentStream, 88200);
  EXPECT_NEAR(ModBass::PositionSeconds(w->audio().Library(), w->audio().CurrentStream), 0.5, 0.05);
  Exit(w);

  w = Start();
  ASSERT_EQ(Page(*w)->List().ListCount(), 1);
  EXPECT_EQ(QString(Page(*w)->List().ArrItem(0)->File), path);
  EXPECT_EQ(QString(Page(*w)->List().ArrItem(0)->Title), QStringLiteral("你好"));
  Exit(w);
  // The temporary folder's own removal reads names as UTF-8 and would leave these behind.
  ::unlink(song.constData());
  ::unlink((folder + "/\xa7\x41\xa6n.lrc").constData());
  ::rmdir(folder.constData());
}

TEST_F(NameAndSheet, AnImageWithItsSheetInsidePlaysTrackAfterTrack) {
  const QString image = root + "/cue/inside.flac";
  ASSERT_TRUE(QFile::copy(QStringLiteral(SV_TEST_DATA "/storage/embedded/comment.flac"), image));
  auto w = Start();
  DropFiles(Rows(*w), {image});
  ASSERT_EQ(Page(*w)->List().ListCount(), 3);
  QStringList titles;
  for (int i = 0; i < 3; ++i) titles << Page(*w)->List().ArrItem(i)->Title;
  EXPECT_EQ(titles, (QStringList{"One", "Two", "Three"}));
  w->SetPlayMode(3);  // the list plays on
  DoubleClick(Rows(*w), RowPoint(*w, 1));
  ASSERT_TRUE(w->PlayingCue());
  EXPECT_EQ(w->NowTitle, QStringLiteral("Two"));
  EXPECT_EQ(w->NowArtist, QStringLiteral("Inside"));
  EXPECT_EQ(w->audio().SegmentStart, 25u * 2352u);
  // The next track follows, as the tracks of any sheet do.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == 2; }, 3000));
  EXPECT_TRUE(w->PlayingCue());
  EXPECT_EQ(w->NowTitle, QStringLiteral("Three"));
  EXPECT_EQ(w->audio().SegmentStart, 50u * 2352u);
  Exit(w);
}
