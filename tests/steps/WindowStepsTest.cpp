// Hostile or merely enormous input (a folder tree through /proc, all of /, lists and lyrics of a
// million lines, a tag of 16 MB) never holds the window up: no step of its event loop is longer
// than LongestStep::kLimitMs while the player takes it in.

#include <QElapsedTimer>

#include "e2e/PlayerSupport.h"
#include "info/ModSongInfo.h"
#include "info/modLrc.h"
#include "model/clsArray.h"
#include "support/LongestStep.h"

namespace {

using namespace e2e;

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray Repeated(const QByteArray& line, int times) {
  QByteArray out;
  out.reserve(line.size() * times);
  for (int i = 0; i < times; ++i) out += line;
  return out;
}

// `times` lyric lines of 13 bytes ("[mm:ss.xx]la\n"), each a hundredth of a second after the one
// before (minutes past 99 take a digit more): lines of one time would be one line and its
// translations.
QByteArray TimedLines(int times) {
  QByteArray out;
  out.reserve(qsizetype(times) * 14);
  for (int i = 0; i < times; ++i)
    out += QString::asprintf("[%02d:%02d.%02d]la\n", i / 6000, i / 100 % 60, i % 100).toLatin1();
  return out;
}

// The song with an ID3v2.4 tag of one frame in front.
QByteArray WithFrame(const QByteArray& song, const char* id, const QByteArray& body) {
  auto syncSafe = [](quint32 n) {
    QByteArray b(4, 0);
    for (int i = 3; i >= 0; --i, n >>= 7) b[i] = char(n & 0x7F);
    return b;
  };
  const QByteArray frame = QByteArray(id, 4) + syncSafe(quint32(body.size())) + QByteArray(2, 0) + body;
  return QByteArray("ID3\x04\0\0", 6) + syncSafe(quint32(frame.size())) + frame + song;
}

// A USLT frame of UTF-8 `lyrics` in English without a description.
QByteArray WithLyricsTag(const QByteArray& song, const QByteArray& lyrics) {
  return WithFrame(song, "USLT", '\x03' + QByteArray("eng\0", 4) + lyrics);
}

class WindowSteps : public Player {
 protected:
  // Runs `take` from the event loop and waits until `done` holds (at most 30 s): the longest step
  // of the loop meanwhile.
  qint64 LongestWhile(const std::function<void()>& take, const std::function<bool()>& done) {
    LongestStep watch;
    bool taken = false;
    QTimer::singleShot(0, [&] {
      take();
      taken = true;
    });
    QElapsedTimer t;
    t.start();
    while (!(taken && done()) && t.elapsed() < 30000) QTest::qWait(5);
    EXPECT_TRUE(taken && done()) << "not finished within 30 s";
    return watch.Ms();
  }
  QString song;  // a short MP3
  void SetUp() override {
    Player::SetUp();
    song = root + "/big/song.mp3";
    QDir().mkpath(root + "/big");
    ASSERT_TRUE(QFile::copy(SV_TEST_DATA "/audio/cbr.mp3", song));
  }
};

TEST_F(WindowSteps, WalksAndListsOfAnySizeAreTakenInWithoutHoldingTheWindow) {
  auto w = Start();
  WriteFile(root + "/big/comments.m3u", Repeated("#EXTINF:1,x\n", 1000000) + "song.mp3\n");
  WriteFile(root + "/big/same.m3u", Repeated("song.mp3\n", 1000000));
  const struct {
    const char* name;
    QString path;
    bool opened;  // given to the player to open (and play), or added as the folder command does
    int songs;    // -1: any number
  } cases[] = {
      // Through /proc/self/root the whole tree, once for every process: none of it is walked.
      {"/proc/self/", "/proc/self/", true, 0},
      // Whatever this machine holds (the first song found is anything at all, so it is not played).
      {"/", "/", false, -1},
      {"a million lines read to the end", root + "/big/comments.m3u", true, 1},
      {"a million lines of one song: the list fills", root + "/big/same.m3u", true, clsArray::kCapacity},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page(*w)->Core().ClearFile();
    const qint64 longest = LongestWhile(
        [&] {
          if (c.opened)
            w->OpenPaths({c.path});
          else
            Page(*w)->Core().AddMediaFolder(c.path);
        },
        [] { return true; });
    EXPECT_LT(longest, LongestStep::kLimitMs);
    if (c.songs >= 0) {
      EXPECT_EQ(Page(*w)->List().P_Full_Count(), c.songs);
    }
  }
  Exit(w);
}

TEST_F(WindowSteps, LyricsOfAMillionLinesOrA16MegabyteTagArriveWithoutHoldingTheWindow) {
  auto w = Start();
  // Long enough to play on while the lyrics are read: the frames of the short song forty times.
  QFile mp3(song);
  ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
  // Its frames after its own small tag and the encoder's info frame, whose count would not fit.
  const QByteArray frames = mp3.readAll().mid(253);
  ASSERT_TRUE(frames.startsWith("\xFF\xFB"));
  const QByteArray audio = Repeated(frames, 40);
  WriteFile(root + "/big/file.mp3", audio);
  WriteFile(root + "/big/file.lrc", TimedLines(1000000));
  const int tagLines = (1 << 20) / 13 - 1;  // just under the most text a frame may hold
  WriteFile(root + "/big/tag.mp3", WithLyricsTag(audio, TimedLines(tagLines)));
  WriteFile(root + "/big/huge.mp3", WithLyricsTag(audio, Repeated("[00:02]la la\n", (16 << 20) / 13)));
  const struct {
    const char* name;
    QString file;
    const char* source;
    int lines;
  } cases[] = {
      {"a lyrics file of a million lines", root + "/big/file.mp3", "file", 1000000},
      {"a USLT frame of a megabyte", root + "/big/tag.mp3", "uslt", tagLines},
      // Beyond what a text frame may hold: not read at all.
      {"a USLT frame of 16 MB", root + "/big/huge.mp3", "none", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page(*w)->Core().ClearFile();
    Page(*w)->Core().AddFile(c.file);
    const qint64 longest =
        LongestWhile([&] { Page(*w)->PlayRow(0); }, [&] { return w->Lyrics().LrcLoaded == (c.lines > 0); });
    EXPECT_LT(longest, LongestStep::kLimitMs);
    EXPECT_TRUE(StreamActive(*w));
    EXPECT_EQ(w->Lyrics().LrcSource.toStdString(), c.source);
    EXPECT_EQ(w->Lyrics().LrcCount, c.lines);
    EXPECT_EQ(w->LyricPanel()->isVisible(), c.lines > 0);
    w->cmdPlay_Click(2);  // stop
  }
  Exit(w);
}

TEST_F(WindowSteps, AHugeTitleNeitherHoldsTheWindowNorReachesItsTexts) {
  auto w = Start();
  QFile mp3(song);
  ASSERT_TRUE(mp3.open(QIODevice::ReadOnly));
  const QByteArray audio = mp3.readAll();
  WriteFile(root + "/big/cut.mp3", WithFrame(audio, "TIT2", '\x03' + QByteArray(200000, 'x')));
  WriteFile(root + "/big/unread.mp3", WithFrame(audio, "TIT2", '\x03' + QByteArray(16 << 20, 'x')));
  const struct {
    const char* file;
    qsizetype title;  // the units of the title the window shows
  } cases[] = {{"cut", ModSongInfo::kMaxTextUnits}, {"unread", qsizetype(std::strlen("unread"))}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Page(*w)->Core().ClearFile();
    Page(*w)->Core().AddFile(root + "/big/" + c.file + ".mp3");
    EXPECT_LT(LongestWhile([&] { Page(*w)->PlayRow(0); }, [] { return true; }), LongestStep::kLimitMs);
    EXPECT_EQ(w->NowTitle.size(), c.title);
    EXPECT_LE(w->windowTitle().size(), ModSongInfo::kMaxTextUnits);
    EXPECT_TRUE(w->windowTitle().contains(c.title > 100 ? QString("xxxx") : QString(c.file)));
    w->cmdPlay_Click(2);
  }
  Exit(w);
}

}  // namespace
