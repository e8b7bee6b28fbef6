// Many songs measured on worker threads: every song once, albums by their group, progress up to
// the total, and a cancel that keeps nothing.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>

#include "audio/PluginHost.h"
#include "info/LoudnessScan.h"
#include "info/TagEditor.h"

namespace {

QString Sine(const QTemporaryDir& dir, const QString& name, double volume) {
  const QString path = dir.filePath(name);
  return QProcess::execute("sox", {"-q", "-D", "-n", "-r", "44100", "-c", "2", "-b", "16", path, "synth", "2",
                                   "sine", "1000", "vol", QString::number(volume)}) == 0
             ? path
             : QString();
}

}  // namespace

TEST(LoudnessScan, MeasuresEverySongAndJoinsEachAlbum) {
  QTemporaryDir dir;
  ASSERT_TRUE(QDir(dir.path()).mkdir("other"));
  // Two albums of the same name in two folders, a song of no album, and one that does not decode.
  const std::vector<LoudnessScan::Song> songs = {
      {Sine(dir, "a1.wav", 0.5), LoudnessScan::AlbumGroup(dir.filePath("a1.wav"), "A")},
      {Sine(dir, "a2.wav", 0.05), LoudnessScan::AlbumGroup(dir.filePath("a2.wav"), " A ")},
      {Sine(dir, "other/a3.wav", 0.05), LoudnessScan::AlbumGroup(dir.filePath("other/a3.wav"), "A")},
      {Sine(dir, "single.wav", 0.25), LoudnessScan::AlbumGroup(dir.filePath("single.wav"), "")},
      {dir.filePath("missing.wav"), LoudnessScan::AlbumGroup(dir.filePath("missing.wav"), "A")},
  };
  for (const auto& s : songs) ASSERT_FALSE(s.path.isEmpty());
  LoudnessScan scan(songs, 3);
  std::vector<int> progress;
  std::vector<bool> finished;
  QObject::connect(&scan, &LoudnessScan::Progress, [&](int done, int) { progress.push_back(done); });
  QObject::connect(&scan, &LoudnessScan::Finished, [&](bool cancelled) { finished.push_back(cancelled); });
  scan.Start();
  scan.Wait();
  QCoreApplication::processEvents();
  ASSERT_EQ(finished, std::vector<bool>{false});
  ASSERT_EQ(progress.size(), 5u);
  EXPECT_EQ(*std::max_element(progress.begin(), progress.end()), 5);
  EXPECT_EQ(scan.Done(), 5);

  const auto& o = scan.Outcomes();
  ASSERT_TRUE(o[0].track && o[1].track && o[2].track && o[3].track);
  EXPECT_FALSE(o[4].track);
  EXPECT_FALSE(o[4].album);
  EXPECT_NEAR(o[0].track->lufs, -6.02, 0.05);
  // a1 and a2 share a folder and an album: one album, louder than a2 alone.
  ASSERT_TRUE(o[0].album && o[1].album);
  EXPECT_EQ(o[0].album->lufs, o[1].album->lufs);
  EXPECT_GT(o[1].album->lufs, o[1].track->lufs + 10);
  EXPECT_DOUBLE_EQ(o[0].album->truePeak, o[0].track->truePeak);
  // a3's album is its own folder's: itself.
  ASSERT_TRUE(o[2].album);
  EXPECT_NEAR(o[2].album->lufs, o[2].track->lufs, 1e-9);
  EXPECT_FALSE(o[3].album);
}

TEST(LoudnessScan, TakesTheAlbumFromTheTagsWhenAsked) {
  PluginHost::Load(QStringLiteral(SV_PLUGIN_DIR "/flac.dll"));
  QTemporaryDir dir;
  QStringList paths = {Sine(dir, "x.flac", 0.5), Sine(dir, "y.flac", 0.05)};
  for (const QString& p : paths) {
    TagEditor::Values v;
    v[TagEditor::Album] = QStringLiteral("專輯");
    ASSERT_TRUE(TagEditor().Write(p, v));
  }
  LoudnessScan scan({{paths[0], QString(), true}, {paths[1], QString(), true}});
  scan.Start();
  scan.Wait();
  ASSERT_TRUE(scan.Outcomes()[0].album && scan.Outcomes()[1].album);
  EXPECT_EQ(scan.Songs()[0].album, LoudnessScan::AlbumGroup(paths[0], QStringLiteral("專輯")));
}

TEST(LoudnessScan, ACancelBeforeTheWorkStartsMeasuresNothing) {
  QTemporaryDir dir;
  LoudnessScan scan({{Sine(dir, "a.wav", 0.5), QStringLiteral("A")}});
  std::vector<bool> finished;
  QObject::connect(&scan, &LoudnessScan::Finished, [&](bool cancelled) { finished.push_back(cancelled); });
  scan.Cancel();
  scan.Start();
  scan.Wait();
  QCoreApplication::processEvents();
  ASSERT_EQ(finished, std::vector<bool>{true});
  EXPECT_FALSE(scan.Outcomes()[0].track);
  EXPECT_EQ(scan.Done(), 0);
}
