// An album of three songs cut from one sine plays through in loop-all with no gap at any joint,
// while the window shows each song as it starts and MPRIS announces it.

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QFileInfo>
#include <QSignalSpy>
#include <cmath>
#include <numbers>

#include "PlayerSupport.h"
#include "app/ArtCache.h"
#include "audio/AudioTestSupport.h"
#include "audio/DiskCapture.h"
#include "desktop/MprisPlayer.h"

using namespace e2e;

TEST_F(Player, GaplessAlbumPlaysThroughInLoopAll) {
  // 441 Hz has a period of 100 samples: the album's 30000 samples loop back onto the sine too.
  constexpr int kCuts[] = {0, 9001, 19999, 30000};
  const QString album = root + "/album";
  QDir().mkpath(album);
  auto sine = [](int n) { return 0.5 * std::sin(2 * std::numbers::pi * 441.0 * n / 44100.0); };
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(audiotest::WriteWav(QStringLiteral("%1/%2 part.wav").arg(album).arg(i + 1), 44100, 1,
                                    kCuts[i + 1] - kCuts[i], [&](int f, int) { return sine(kCuts[i] + f); }));
  {
    QFile ini(root + "/Setting.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\r\nSavedVolume=10000\r\nLoopIndex=3\r\n");
  }
  settings.Load(root + "/Setting.ini");

  audiotest::DiskCapture capture(93);
  auto w = Start();
  QStringList parts;
  for (int i = 1; i <= 3; ++i) parts << QStringLiteral("%1/%2 part.wav").arg(album).arg(i);
  DropFiles(Rows(*w), parts);
  ASSERT_EQ(Files(Page(*w)), (QStringList{"1 part.wav", "2 part.wav", "3 part.wav"}));
  DoubleClick(Rows(*w), RowPoint(*w, 0));
  ASSERT_EQ(Playing(*w), 0);

  // Read in-process: what the bus would be told at each change.
  ArtCache art(root + "/art");
  MprisPlayer mpris(*w, art, QDBusConnection(QStringLiteral("none")));
  QSignalSpy announced(w.get(), &frmMain::PlayerChanged);

  // Every song in turn, then the first again and into the second: four joints.
  QStringList titles;
  QString lastTrack = mpris.Metadata().value("mpris:trackid").value<QDBusObjectPath>().path();
  for (int expected : {1, 2, 0, 1}) {
    const qsizetype before = announced.size();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Playing(*w) == expected; }, 3000)) << expected;
    titles << w->windowTitle();
    EXPECT_TRUE(w->SeekBar()->Enabled());
    EXPECT_GT(announced.size(), before) << "the change is announced as a song start";
    const QVariantMap meta = mpris.Metadata();
    EXPECT_EQ(meta.value("xesam:url").toString(),
              QUrl::fromLocalFile(parts[expected]).toString(QUrl::FullyEncoded));
    EXPECT_NE(meta.value("mpris:trackid").value<QDBusObjectPath>().path(), lastTrack);
    lastTrack = meta.value("mpris:trackid").value<QDBusObjectPath>().path();
    // The position counts from the start of the song that took over, not of the first one.
    EXPECT_LT(mpris.Position(), (kCuts[expected + 1] - kCuts[expected]) * 1e6 / 44100);
  }
  EXPECT_EQ(titles.size(), 4);
  EXPECT_NE(titles[0], titles[1]);
  EXPECT_EQ(titles[0], titles[3]);
  Exit(w);

  const int heard = 30000 + 9001;  // up to the start of the second song's second time
  const audiotest::Joint j = audiotest::CompareSine(capture.Left(), audiotest::SineSamples(441, 0.5, heard),
                                                    {9001, 19999, 30000}, 0);
  ASSERT_GE(j.start, 0) << "no sound captured";
  EXPECT_LE(j.maxError, 1);
  EXPECT_LE(j.longestSilence, 2);
}

TEST_F(Player, ChoicesBeforeTheEndReplaceOrDropThePreparedSong) {
  // Songs of 2 s: the following one is prepared from the first ticks on.
  QStringList songs;
  for (int i = 1; i <= 3; ++i) {
    songs << QStringLiteral("%1/short%2.wav").arg(root).arg(i);
    ASSERT_TRUE(audiotest::WriteSine(songs.back(), 44100, 2, 220.0 * i, 0.3, 2 * 44100));
  }
  {
    QFile ini(root + "/Setting.ini");
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Setting]\r\nSavedVolume=10000\r\nLoopIndex=3\r\n");
  }
  settings.Load(root + "/Setting.ini");
  auto w = Start();
  DropFiles(Rows(*w), songs);
  DoubleClick(Rows(*w), RowPoint(*w, 0));
  ASSERT_EQ(Playing(*w), 0);
  auto prepared = [&w](const QString& song) {
    return QTest::qWaitFor(
        [&] {
          return w->audio().Following().Wanted({song, 0, 0}) && w->audio().Following().Handle();
        },
        1500);
  };
  EXPECT_TRUE(prepared(songs[1]));

  // The row tool's next song: the third one is prepared in place of the second.
  Page(*w)->List().followingByIndex(2);
  EXPECT_TRUE(prepared(songs[2]));
  EXPECT_FALSE(w->audio().Following().Wanted({songs[1], 0, 0}));

  // Single-song repeat: nothing follows, the same stream goes round and announces its restart.
  ASSERT_EQ(settings.LoopIndex, 3);
  for (int i = 0; i < 3; ++i) Click(w->Button(5));  // 4, 1, 2
  ASSERT_EQ(settings.LoopIndex, 2);
  const AudioLibrary::Handle stream = w->audio().CurrentStream;
  QSignalSpy jumped(w.get(), &frmMain::PositionJumped);
  EXPECT_TRUE(QTest::qWaitFor([&] { return jumped.size() > 0; }, 3000));
  EXPECT_EQ(w->audio().CurrentStream, stream);
  EXPECT_TRUE(StreamActive(*w));
  EXPECT_EQ(w->audio().Following().Handle(), 0u);
  EXPECT_EQ(Playing(*w), 0);

  // No loop: nothing is prepared and the song stops at its end.
  Click(w->Button(5));
  ASSERT_EQ(settings.LoopIndex, 3);
  EXPECT_TRUE(prepared(Page(*w)->List().ArrItem(Page(*w)->List().indexOfFollowing())->File));
  for (int i = 0; i < 2; ++i) Click(w->Button(5));  // 4, 1
  ASSERT_EQ(settings.LoopIndex, 1);
  EXPECT_TRUE(QTest::qWaitFor([&w] { return w->audio().Following().Handle() == 0; }, 200));
  EXPECT_TRUE(QTest::qWaitFor([&] { return w->audio().CurrentStream == 0; }, 3000));
  EXPECT_EQ(Playing(*w), 0);
  Exit(w);
}
