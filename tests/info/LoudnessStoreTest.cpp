// The measured loudness kept by the player: found only while the file is as it was measured, kept
// across a restart, and used by ReplayGain where the tags have no gain.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QFile>
#include <QTemporaryDir>

#include "audio/AudioLibrary.h"
#include "audio/AudioSession.h"
#include "audio/ModBass.h"
#include "info/LoudnessScan.h"
#include "info/LoudnessStore.h"

namespace {

QString WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(bytes);
  return path;
}

}  // namespace

TEST(LoudnessStore, KeepsAnEntryWhileTheFileIsAsItWasMeasured) {
  QTemporaryDir dir;
  const QString song = WriteFile(dir.path() + "/a.mp3", QByteArray(1000, 'a'));
  const QString storeFile = dir.path() + "/" + LoudnessStore::kFileName;
  LoudnessStore store(storeFile);
  LoudnessStore::Entry e{-12.0, 0.9, -10.0, 0.95};
  ASSERT_TRUE(store.Put(song, e));
  EXPECT_FALSE(store.Put(dir.path() + "/missing.mp3", e));
  ASSERT_TRUE(store.Save());

  // Kept across a restart, and it fills only what the tags lack.
  LoudnessStore again(storeFile);
  again.Load();
  ReplayGain::Values none;
  again.FillGains(song, none);
  ASSERT_TRUE(none.trackGain && none.albumGain && none.trackPeak && none.albumPeak);
  EXPECT_DOUBLE_EQ(*none.trackGain, -6.0);
  EXPECT_DOUBLE_EQ(*none.albumGain, -8.0);
  EXPECT_DOUBLE_EQ(*none.trackPeak, 0.9);
  ReplayGain::Values tagged;
  tagged.trackGain = 1.5;
  again.FillGains(song, tagged);
  EXPECT_EQ(tagged.trackGain, 1.5);
  EXPECT_FALSE(tagged.trackPeak);
  EXPECT_DOUBLE_EQ(*tagged.albumGain, -8.0);

  // A file changed since (its time, or its size) was not measured as it is now.
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(song).constData(), &st), 0);
  const utimbuf later{st.st_atime, st.st_mtime + 10};
  ASSERT_EQ(::utime(QFile::encodeName(song).constData(), &later), 0);
  EXPECT_FALSE(again.Find(song));
  ASSERT_TRUE(again.Put(song, e));
  WriteFile(song, QByteArray(1001, 'a'));
  ::utime(QFile::encodeName(song).constData(), &later);
  EXPECT_FALSE(again.Find(song));

  // A damaged store is an empty one.
  LoudnessStore damaged(WriteFile(dir.path() + "/bad.json", "{\"version\":1,\"songs\":[{\"path\":"));
  damaged.Load();
  EXPECT_EQ(damaged.Count(), 0);
}

TEST(LoudnessStore, ReplayGainPlaysAMeasuredUntaggedSongAtItsGain) {
  AudioSession session;
  AudioLibrary::Library& lib = session.Library();
  ASSERT_TRUE(lib.Init(0, 44100));
  QTemporaryDir dir;
  const QString song = dir.path() + "/tone.wav";
  // 1 s of a stereo 1 kHz sine at 0.5: -6 LUFS, so -12 dB bring it to the reference.
  QByteArray wav(44 + 44100 * 4, '\0');
  {
    auto put32 = [&](int at, quint32 v) { std::memcpy(wav.data() + at, &v, 4); };
    auto put16 = [&](int at, quint16 v) { std::memcpy(wav.data() + at, &v, 2); };
    std::memcpy(wav.data(), "RIFF", 4);
    put32(4, quint32(wav.size() - 8));
    std::memcpy(wav.data() + 8, "WAVEfmt ", 8);
    put32(16, 16), put16(20, 1), put16(22, 2), put32(24, 44100), put32(28, 44100 * 4), put16(32, 4),
        put16(34, 16);
    std::memcpy(wav.data() + 36, "data", 4);
    put32(40, 44100 * 4);
    for (int i = 0; i < 44100; ++i) {
      const auto v = qint16(std::lround(0.5 * 32767 * std::sin(2 * M_PI * 1000 * i / 44100.0)));
      std::memcpy(wav.data() + 44 + 4 * i, &v, 2);
      std::memcpy(wav.data() + 46 + 4 * i, &v, 2);
    }
  }
  WriteFile(song, wav);

  LoudnessScan scan({{song, QStringLiteral("album")}}, 1);
  scan.Start();
  scan.Wait();
  ASSERT_TRUE(scan.Outcomes()[0].track);
  LoudnessStore store;
  const auto& t = *scan.Outcomes()[0].track;
  ASSERT_TRUE(store.Put(
      song, {t.lufs, t.truePeak, scan.Outcomes()[0].album->lufs, scan.Outcomes()[0].album->truePeak}));

  const auto peakOf = [&](int mode) {
    session.GainMode = mode;
    const AudioLibrary::Handle h = lib.StreamCreateFile(song);
    ModBass::ApplyReplayGain(session, h, song);
    std::vector<std::int16_t> block(2 * 8192);
    int peak = 0;
    for (int got; (got = lib.ChannelRender(h, block.data(), 8192)) > 0;)
      for (int i = 0; i < 2 * got; ++i) peak = std::max(peak, std::abs(int(block[std::size_t(i)])));
    lib.StreamFree(h);
    return peak;
  };
  session.Hooks.measuredGains = [&](const QString& path, ReplayGain::Values& v) { store.FillGains(path, v); };
  const int off = peakOf(ReplayGain::Off), track = peakOf(ReplayGain::Track),
            album = peakOf(ReplayGain::Album);
  session.Hooks.measuredGains = nullptr;
  const int untouched = peakOf(ReplayGain::Track);
  EXPECT_NEAR(20 * std::log10(double(track) / off), -12.0, 0.1);
  EXPECT_EQ(album, track);  // one song: its album is itself
  EXPECT_EQ(untouched, off);
  lib.Free();
}
