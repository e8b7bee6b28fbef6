// A folder whose first files do not play (an empty one, a text file named .mp3) and with one more
// among its songs: the songs play in turn, the broken rows are passed over and say why, and the
// sound is each song whole.

#include <cmath>
#include <numbers>

#include "PlayerSupport.h"
#include "audio/AudioTestSupport.h"
#include "audio/DiskCapture.h"
#include "controls/ModTextMove.h"

using namespace e2e;

TEST_F(Player, UnplayableFilesArePassedOverAndSayWhy) {
  constexpr int kSong = 17640;  // 0.4 s each
  const QString folder = root + "/mixed";
  QDir().mkpath(folder);
  QFile(folder + "/01.mp3").open(QIODevice::WriteOnly);
  for (const char* name : {"/02 x.mp3", "/04 notes.mp3"}) {
    QFile text(folder + name);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QByteArray("a text file, not a song\n").repeated(100));
  }
  ASSERT_TRUE(audiotest::WriteSine(folder + "/03 low.wav", 44100, 1, 441.0, 0.5, kSong));
  ASSERT_TRUE(audiotest::WriteSine(folder + "/05 high.wav", 44100, 1, 882.0, 0.5, kSong));
  {
    QFile ini(root + "/Setting.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\r\nSavedVolume=10000\r\nLoopIndex=3\r\n");
  }
  settings.Load(root + "/Setting.ini");

  audiotest::DiskCapture capture(93);
  auto w = Start();
  AddFolder(*w, folder);
  ASSERT_EQ(Files(Page(*w)),
            (QStringList{"01.mp3", "02 x.mp3", "03 low.wav", "04 notes.mp3", "05 high.wav"}));

  // The first row is started: the first song that plays is the third.
  DoubleClick(Rows(*w), RowPoint(*w, 0));
  EXPECT_EQ(Playing(*w), 2);
  EXPECT_TRUE(StreamActive(*w));
  EXPECT_TRUE(w->windowTitle().contains("03 low")) << w->windowTitle().toStdString();
  const QStringList captions = w->TextMove().Captions;
  EXPECT_TRUE(captions.contains(QStringLiteral("略過 > 01.mp3：空的檔案，無法播放")))
      << captions.join('|').toStdString();
  EXPECT_TRUE(captions.contains(QStringLiteral("略過 > 02 x.mp3：無法解碼，不是可播放的歌曲")));
  EXPECT_FALSE(Page(*w)->UnplayableReason(folder + "/01.mp3").isEmpty());
  EXPECT_TRUE(Page(*w)->UnplayableReason(folder + "/03 low.wav").isEmpty());

  // At its end the broken fourth row is passed over for the fifth.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == 4; }, 3000));
  EXPECT_TRUE(StreamActive(*w));
  EXPECT_FALSE(Page(*w)->UnplayableReason(folder + "/04 notes.mp3").isEmpty());
  EXPECT_TRUE(
      w->TextMove().Captions.contains(QStringLiteral("略過 > 04 notes.mp3：無法解碼，不是可播放的歌曲")));
  // No loop from here: the list stops at the end of this song.
  for (int i = 0; i < 2; ++i) Click(w->Button(5));  // 4, 1
  ASSERT_EQ(settings.LoopIndex, 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !StreamActive(*w); }, 3000));
  Exit(w);

  // Heard: the low song whole, silence, the high song whole, and nothing else.
  const std::vector<int> out = capture.Left();
  const audiotest::Joint low = audiotest::CompareSine(out, audiotest::SineSamples(441, 0.5, kSong), {}, 0);
  ASSERT_GE(low.start, 0) << "no sound captured";
  EXPECT_LE(low.maxError, 1);
  EXPECT_TRUE(std::all_of(out.begin(), out.begin() + low.start, [](int v) { return std::abs(v) <= 2; }));
  const std::vector<int> rest(out.begin() + low.start + kSong, out.end());
  const audiotest::Joint high = audiotest::CompareSine(rest, audiotest::SineSamples(882, 0.5, kSong), {}, 0);
  ASSERT_GE(high.start, 0) << "the high song was not heard";
  EXPECT_LE(high.maxError, 1);
  EXPECT_LT(high.start, 44100 / 2);  // the broken row costs a moment, not a song
  EXPECT_TRUE(std::all_of(rest.begin(), rest.begin() + high.start, [](int v) { return std::abs(v) <= 2; }));
  EXPECT_TRUE(
      std::all_of(rest.begin() + high.start + kSong, rest.end(), [](int v) { return std::abs(v) <= 2; }));
}
