// One listening pass in shuffle mode over a list built as a user builds it: an album added through
// the menu, then a CUE image, a broken file and a song with plain lyrics dropped on the list. What
// the device played (SDL's disk driver) is every playable song whole, once each, in the shuffle's
// order; a CUE track whose successor is another song ends at its own last sample; the broken row
// is passed over and says why; the lyrics stand still from their first line while the song plays.

#include <QScreen>
#include <cmath>
#include <numbers>

#include "PlayerSupport.h"
#include "audio/AudioTestSupport.h"
#include "audio/DiskCapture.h"
#include "controls/ModTextMove.h"
#include "info/modLrc.h"
#include "windows/TagReadAhead.h"

using namespace e2e;

namespace {

constexpr double kAmplitude = 0.5;
constexpr int kTrack = 25 * 588;  // 25 CD frames: a cue sheet's index lands on it exactly

// The image's tracks each start their own sine at phase 0, so each is heard as a sine of its own.
constexpr double kTrackHz[3] = {300.0, 500.0, 700.0};

struct Sound {
  const char* what;
  double hz;
  int samples;
};

// Every song of the list by its row; the broken row has no sound.
const Sound kRows[] = {
    {"album song 1", 900.0, 17640},   {"album song 2", 1100.0, 22050},  {"track 1", kTrackHz[0], kTrack},
    {"track 2", kTrackHz[1], kTrack}, {"track 3", kTrackHz[2], kTrack}, {"broken file", 0, 0},
    {"lyrics song", 1300.0, 66150},
};
constexpr int kBrokenRow = 5;
constexpr int kLyricsRow = 6;
// Track 1 plays on into track 2, which ends before an album song (track 3 must not be heard
// there); the broken row comes between two songs; track 3 starts after another file and runs to
// its file's end.
const std::vector<int> kOrder = {2, 3, 0, kBrokenRow, kLyricsRow, 4, 1};

double Sine(double hz, int n) { return kAmplitude * std::sin(2 * std::numbers::pi * hz * n / 44100.0); }

void WriteFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

bool Quiet(std::vector<int>::const_iterator from, std::vector<int>::const_iterator to) {
  return std::all_of(from, to, [](int v) { return std::abs(v) <= 2; });
}

}  // namespace

class ListeningPass : public Player {
 protected:
  void CheckLyricsStandStill(frmMain& w) {
    ASSERT_TRUE(w.LyricPanel()->isVisible());
    EXPECT_EQ(w.Lyrics().LrcSource.toStdString(), "file");
    ASSERT_GE(w.Lyrics().LrcCount, 3);
    EXPECT_EQ(w.Lyrics().LrcLines[0].LyricText, "first line");
    EXPECT_EQ(w.Lyrics().LrcLines[2].LyricText, "");
    EXPECT_EQ(w.LyricPanel()->y(), 0);
    EXPECT_FALSE(w.LyricOverlay()->isVisible());
    const QImage shown = Shown(w);
    EXPECT_TRUE(Lit(shown, 0, modLrc::RowHeight));
    EXPECT_FALSE(Lit(shown, 2 * modLrc::RowHeight, 3 * modLrc::RowHeight));  // the blank line
  }
};

TEST_F(ListeningPass, ShuffledListWithAnImageABrokenFileAndLyricsIsHeardWholeOnce) {
  // The fixtures.
  for (const char* folder : {"/album", "/image", "/sung"}) QDir().mkpath(root + folder);
  ASSERT_TRUE(
      audiotest::WriteSine(root + "/album/01 low.wav", 44100, 1, kRows[0].hz, kAmplitude, kRows[0].samples));
  ASSERT_TRUE(
      audiotest::WriteSine(root + "/album/02 high.wav", 44100, 1, kRows[1].hz, kAmplitude, kRows[1].samples));
  ASSERT_TRUE(audiotest::WriteWav(root + "/image/image.wav", 44100, 1, 3 * kTrack,
                                  [](int n, int) { return Sine(kTrackHz[n / kTrack], n % kTrack); }));
  WriteFile(root + "/image/image.cue",
            "FILE \"image.wav\" WAVE\r\n TRACK 01 AUDIO\r\n  INDEX 01 00:00:00\r\n"
            " TRACK 02 AUDIO\r\n  INDEX 01 00:00:25\r\n TRACK 03 AUDIO\r\n  INDEX 01 00:00:50\r\n");
  WriteFile(root + "/other/broken.mp3", QByteArray());
  const QString sung = root + "/sung/sung.wav";
  ASSERT_TRUE(
      audiotest::WriteSine(sung, 44100, 1, kRows[kLyricsRow].hz, kAmplitude, kRows[kLyricsRow].samples));
  WriteFile(modLrc::LrcPathOf(sung), "[ar:Someone]\nfirst line\nsecond line\n\nthird\n");
  WriteFile(root + "/Setting.ini", "[Setting]\r\nSavedVolume=10000\r\nLoopIndex=3\r\n");
  settings.Load(root + "/Setting.ini");

  audiotest::DiskCapture capture(93);
  auto w = Start();
  Click(w->Button(5));  // loop all -> shuffle
  ASSERT_EQ(settings.LoopIndex, 4);
  AddFolder(*w, root + "/album");
  DropFiles(Rows(*w), {root + "/image/image.cue"});
  DropFiles(Rows(*w), {root + "/other/broken.mp3"});
  DropFiles(Rows(*w), {sung});
  ASSERT_EQ(Files(Page(*w)), (QStringList{"01 low.wav", "02 high.wav", "image.wav", "image.wav", "image.wav",
                                          "broken.mp3", "sung.wav"}));
  ASSERT_TRUE(QTest::qWaitFor([&] { return w->PlayList()->ReadAhead().Idle(); }, 5000));

  // The shuffle's order is the page's own; it is set so that every joint of interest comes up.
  Page(*w)->SetShuffleOrder(kOrder);
  DoubleClick(Rows(*w), RowPoint(*w, kOrder.front()));
  ASSERT_EQ(Playing(*w), kOrder.front());
  ASSERT_TRUE(w->PlayingCue());

  // The broken row is passed over for the lyrics song, and says why.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == kLyricsRow; }, 5000));
  EXPECT_EQ(Page(*w)->UnplayableReason(root + "/other/broken.mp3"), QStringLiteral("空的檔案，無法播放"));
  EXPECT_TRUE(w->TextMove().Captions.contains(QStringLiteral("略過 > broken.mp3：空的檔案，無法播放")))
      << w->TextMove().Captions.join('|').toStdString();

  // The plain lyrics from their top, and still there and unmoved later in the song.
  CheckLyricsStandStill(*w);
  QTest::qWait(500);
  ASSERT_EQ(Playing(*w), kLyricsRow);
  CheckLyricsStandStill(*w);

  // The last song of the order: no loop from here, so the pass ends with it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == kOrder.back(); }, 5000));
  Click(w->Button(5));  // shuffle -> no loop
  ASSERT_EQ(settings.LoopIndex, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !StreamActive(*w); }, 5000));
  EXPECT_EQ(Page(*w)->ShuffleOrder(), kOrder);
  EXPECT_FALSE(Page(*w)->UnplayableReason(root + "/other/broken.mp3").isEmpty());
  Exit(w);

  // Heard: each playable song of the order in turn, whole, with nothing but silence between and
  // after; a song that leaks into what follows spoils the next song's match.
  const std::vector<int> out = capture.Left();
  auto at = out.cbegin();
  for (int row : kOrder) {
    const Sound& s = kRows[row];
    if (s.samples == 0) continue;
    SCOPED_TRACE(s.what);
    const std::vector<int> rest(at, out.cend());
    const audiotest::Joint j =
        audiotest::CompareSine(rest, audiotest::SineSamples(s.hz, kAmplitude, s.samples), {}, 0);
    ASSERT_GE(j.start, 0) << "not heard";
    EXPECT_LE(j.maxError, 1) << "not this song's sine, or not whole";
    EXPECT_LE(j.longestSilence, 2);
    EXPECT_TRUE(Quiet(at, at + j.start)) << "sound before it, after the song before";
    // A broken row costs a moment, not a song.
    if (row != kOrder.front()) {
      EXPECT_LT(j.start, 44100 / 2);
    }
    at += std::min<std::ptrdiff_t>(j.start + s.samples, out.cend() - at);
  }
  EXPECT_TRUE(Quiet(at, out.cend())) << "sound after the pass's last song";
}
