#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "audio/AudioSession.h"
#include "audio/ModBass.h"

namespace {

const QString kPlugins = QStringLiteral(SV_PLUGIN_DIR);
const QString kData = QStringLiteral(SV_TEST_DATA "/plugins");

const QString kBuiltInFilter = QStringLiteral(
    "所有已支援檔案 (*.mp2;*.mp3;*.ogg;*.wav)|*.mp2;*.mp3;*.ogg;*.wav;*.m3u8;*.m3u;*.pls;*.cue|"
    "播放清單 (*.m3u8;*.m3u;*.pls;*.cue)|*.m3u8;*.m3u;*.pls;*.cue|"
    "BASS 內建解碼核心 (*.mp2;*.mp3;*.ogg;*.wav)|*.mp2;*.mp3;*.ogg;*.wav");

// A session whose library decodes without a device.
struct Session : AudioSession {
  Session() { Library().Init(0, 44100); }
};

}  // namespace

TEST(ModBassLists, BuiltInListsWithoutUsablePlugins) {
  QTemporaryDir empty;
  for (const QString& folder : {empty.path(), empty.filePath("no-such-folder"), QString()}) {
    ModBass::LoadPlugins(folder);
    EXPECT_EQ(ModBass::SupportedExtPattern, "mp2|mp3|ogg|wav");
    EXPECT_EQ(ModBass::OpenFilter, kBuiltInFilter);
  }
}

TEST(ModBassLists, PluginFolderIsMatchedByWholeNameIgnoringCase) {
  QTemporaryDir dir;
  ASSERT_TRUE(QFile::copy(kPlugins + "/flac.dll", dir.filePath("FLAC.DLL")));
  // Neither a name that only contains ".dll" nor a plug-in in a subfolder is offered.
  ASSERT_TRUE(QFile::copy(kPlugins + "/ffmpeg.dll", dir.filePath("readme.dll.txt")));
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  ASSERT_TRUE(QFile::copy(kPlugins + "/ffmpeg.dll", dir.filePath("sub/ffmpeg.dll")));
  // A broken one is skipped without harming the others.
  ASSERT_TRUE(QFile::copy(QStringLiteral(SV_TEST_PLUGIN_DIR "/bad_magic.dll"), dir.filePath("bad.dll")));

  ModBass::LoadPlugins(dir.path());
  EXPECT_EQ(ModBass::SupportedExtPattern, "mp2|mp3|ogg|wav|flac");
  EXPECT_EQ(ModBass::OpenFilter,
            "所有已支援檔案 "
            "(*.mp2;*.mp3;*.ogg;*.wav;*.flac)|*.mp2;*.mp3;*.ogg;*.wav;*.flac;*.m3u8;*.m3u;*.pls;*.cue|"
            "播放清單 (*.m3u8;*.m3u;*.pls;*.cue)|*.m3u8;*.m3u;*.pls;*.cue|"
            "BASS 內建解碼核心 (*.mp2;*.mp3;*.ogg;*.wav)|*.mp2;*.mp3;*.ogg;*.wav|"
            "FLAC (*.flac)|*.flac");
}

TEST(ModBassLists, ShippedPluginsAddEveryFormatWithItsPatterns) {
  ModBass::LoadPlugins(kPlugins);
  // The two plug-ins come in the folder's own order, so check each one's run of the list.
  const QString flac = "|flac";
  const QString ff = "|m4a|mp4|m4b|aac|opus|wma|ape|wv|aif|aiff|aifc";
  const QString p = ModBass::SupportedExtPattern;
  EXPECT_TRUE(p == "mp2|mp3|ogg|wav" + flac + ff || p == "mp2|mp3|ogg|wav" + ff + flac) << qPrintable(p);
  EXPECT_TRUE(ModBass::OpenFilter.contains("|FLAC (*.flac)|*.flac"));
  EXPECT_TRUE(
      ModBass::OpenFilter.contains("|MPEG-4 Audio (AAC, ALAC) (*.m4a;*.mp4;*.m4b)|*.m4a;*.mp4;*.m4b|AAC "
                                   "(*.aac)|*.aac|Opus (*.opus)|*.opus|Windows Media Audio (*.wma)|*.wma|"
                                   "Monkey's Audio (*.ape)|*.ape|WavPack (*.wv)|*.wv|AIFF "
                                   "(*.aif;*.aiff;*.aifc)|*.aif;*.aiff;*.aifc"));
}

TEST(ModBass, SetVolumeClampsChecksTheTrayEntryAndGivesTheValueToStore) {
  struct Case {
    int volume, stored, index;
  };
  AudioSession session;
  session.VolumeMenuIndex = 7;
  // Each row starts from the index the row before left.
  for (const Case& c :
       {Case{-5, 0, 1}, Case{1050, 1050, 1}, Case{1, 1, 2}, Case{1000, 1000, 2}, Case{1100, 1100, 3},
        Case{9099, 9099, 3}, Case{9100, 9100, 11}, Case{5000, 5000, 6}, Case{20000, 10000, 11}}) {
    EXPECT_EQ(ModBass::SetVolume(session, c.volume), c.stored) << c.volume;
    EXPECT_EQ(session.VolumeMenuIndex, c.index) << c.volume;
    EXPECT_EQ(session.Library().StreamVolume(), c.stored) << c.volume;
  }
}

TEST(ModBass, FormatTimeRoundsHalvesToEven) {
  struct Case {
    double seconds;
    const char* text;
  };
  for (const Case& c : {Case{0, "0:00"}, Case{0.5, "0:00"}, Case{1.5, "0:02"}, Case{59.5, "1:00"},
                        Case{65.4, "1:05"}, Case{3725, "62:05"}, Case{-3, "0:00"}})
    EXPECT_EQ(ModBass::FormatTime(c.seconds), c.text) << c.seconds;
}

TEST(ModBass, PlayFileCueTrackStartsAtItsByteAndSetsTheSeekMaximum) {
  Session session;
  ModBass::LoadPlugins(kPlugins);
  std::vector<QString> calls;
  double seekMax = -1;
  session.Hooks.applyEqualizer = [&](AudioLibrary::Handle h) {
    calls.push_back("eq");
    EXPECT_EQ(h, session.CurrentStream);
  };
  session.Hooks.loadLyrics = [&](const QString& lrc, const QString&) { calls.push_back(lrc); };
  session.Hooks.setSeekMax = [&](double s) {
    calls.push_back("max");
    seekMax = s;
  };

  const QString song = kData + "/marker.flac";
  ModBass::PlayFile(session, song, 1764000, 3528000);
  ASSERT_NE(session.CurrentStream, 0u);
  EXPECT_EQ(calls, (std::vector<QString>{"eq", kData + "/marker.lrc", "max"}));
  EXPECT_DOUBLE_EQ(seekMax, 10.0);
  EXPECT_EQ(session.SegmentStart, 1764000u);
  EXPECT_NE(session.Library().ChannelIsActive(session.CurrentStream), 0u);
  EXPECT_DOUBLE_EQ(ModBass::PositionSeconds(session.Library(), session.CurrentStream), 10.0);
  EXPECT_DOUBLE_EQ(ModBass::LengthSeconds(session.Library(), session.CurrentStream), 25.0);
  // The marker of the fixture starts on the very sample 10 s in.
  std::int16_t frames[2 * 4];
  ASSERT_EQ(session.Library().ChannelRender(session.CurrentStream, frames, 4), 4);
  EXPECT_NEAR(frames[0], 16384, 2);
  EXPECT_NEAR(frames[1], 16384, 2);

  // A track that runs to its file's end starts at its own byte all the same.
  ModBass::PlayFile(session, song, 1764000, 0);
  EXPECT_EQ(session.SegmentStart, 1764000u);
  EXPECT_DOUBLE_EQ(seekMax, 15.0);
  EXPECT_DOUBLE_EQ(ModBass::PositionSeconds(session.Library(), session.CurrentStream), 10.0);
  ASSERT_EQ(session.Library().ChannelRender(session.CurrentStream, frames, 4), 4);
  EXPECT_NEAR(frames[0], 16384, 2);
  // A track past the file's 25 s of sound, or one that ends where it starts: nothing plays.
  for (const auto& [start, end] :
       {std::pair<std::uint64_t, std::uint64_t>{5292000, 0}, {5292000, 7056000}, {1764000, 1764000}}) {
    ModBass::PlayFile(session, song, start, end);
    EXPECT_EQ(session.Library().ChannelRender(session.CurrentStream, frames, 4), 0) << start << " " << end;
  }

  // A whole file: from its start, the seek maximum is its length.
  calls.clear();
  ModBass::PlayFile(session, song, 0, 0);
  EXPECT_EQ(session.SegmentStart, 0u);
  EXPECT_DOUBLE_EQ(seekMax, 25.0);
  EXPECT_EQ(ModBass::ChannelCountText(session.Library(), session.CurrentStream), "2");
  EXPECT_EQ(ModBass::SampleRate(session.Library(), session.CurrentStream), 44100);

  // A file that does not decode: the old stream is gone, nothing else is touched.
  ModBass::PlayFile(session, song, 1764000, 3528000);
  const AudioLibrary::Handle old = session.CurrentStream;
  calls.clear();
  seekMax = -1;
  ModBass::PlayFile(session, kData + "/noise.mp3", 1764000, 3528000);
  EXPECT_EQ(session.CurrentStream, 0u);
  EXPECT_EQ(session.Library().ChannelIsActive(old), 0u);
  EXPECT_EQ(session.Library().ChannelGetLength(old), 0u);
  EXPECT_TRUE(calls.empty());
  EXPECT_EQ(seekMax, -1);
  EXPECT_EQ(session.SegmentStart, 1764000u);
}

TEST(ModBass, PlayFileLooksForLyricsBesideTheSongWithoutItsExtension) {
  Session session;
  ModBass::LoadPlugins(kPlugins);
  QTemporaryDir tmp;
  ASSERT_TRUE(QDir(tmp.path()).mkdir("disc.one"));
  const QString d = tmp.filePath("disc.one");
  struct Case {
    const char* song;
    const char* lrc;
  };
  // Only the last component's last dot starts an extension; a name without one just gains ".lrc".
  for (const Case& c : {Case{"a.b.flac", "a.b.lrc"}, Case{"song", "song.lrc"}, Case{"x.FLAC", "x.lrc"}}) {
    ASSERT_TRUE(QFile::copy(kData + "/ramp.flac", d + "/" + c.song));
    QString seen;
    session.Hooks.loadLyrics = [&](const QString& lrc, const QString&) { seen = lrc; };
    ModBass::PlayFile(session, d + "/" + c.song, 0, 0);
    ASSERT_NE(session.CurrentStream, 0u) << c.song;
    EXPECT_EQ(seen, d + "/" + c.lrc);
  }
}

TEST(ModBass, StreamFactsOfPluginFormats) {
  Session session;
  ModBass::LoadPlugins(kPlugins);
  struct Case {
    const char* file;
    const char* channels;
    int rate;
    std::uint64_t bytes;
  };
  // Lengths count 44100 Hz stereo sound whatever the file's own rate.
  for (const Case& c :
       {Case{"ramp48m.flac", "1", 48000, 4410 * 4}, Case{"sine.m4a", "2", 44100, 22050 * 4}}) {
    AudioLibrary::Handle h = ModBass::OpenStream(session.Library(), kData + "/" + c.file);
    ASSERT_NE(h, 0u) << c.file;
    EXPECT_EQ(ModBass::ChannelCountText(session.Library(), h), c.channels);
    EXPECT_EQ(ModBass::SampleRate(session.Library(), h), c.rate);
    EXPECT_EQ(session.Library().ChannelGetLength(h), c.bytes) << c.file;
    EXPECT_DOUBLE_EQ(ModBass::BytesToSeconds(h, c.bytes), double(c.bytes) / 176400);
    session.Library().StreamFree(h);
  }
}

// A 7-hour image, as an audiobook or a DJ mix is: a track past 2^32 bytes (6 h 45 min) starts
// at its own sample, and a seek back past 2^31 bytes (3 h 22 min 53 s) lands where it was sent.
// The file is sparse: silence but for its markers.
TEST(ModBass, TracksPast2To31BytesPlayAndSeek) {
  Session session;
  QTemporaryDir dir;
  const QString path = dir.filePath("long.wav");
  const std::int64_t frames = std::int64_t(7) * 3600 * 44100;  // mono 16-bit
  const std::int64_t first = std::int64_t(203) * 60 * 44100 + 7, second = std::int64_t(410) * 60 * 44100 + 3;
  {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const std::uint32_t data = std::uint32_t(frames * 2);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
    f.write("RIFF");
    u32(36 + data);
    f.write("WAVEfmt ");
    u32(16);
    u16(1);
    u16(1);
    u32(44100);
    u32(88200);
    u16(2);
    u16(16);
    f.write("data");
    u32(data);
    ASSERT_TRUE(f.resize(44 + qint64(data)));
    const std::int16_t marker[4] = {16384, 8192, -8192, -16384};
    for (std::int64_t at : {first, second}) {
      ASSERT_TRUE(f.seek(44 + at * 2));
      f.write(reinterpret_cast<const char*>(marker), sizeof marker);
    }
  }
  double seekMax = -1;
  session.Hooks.setSeekMax = [&](double s) { seekMax = s; };
  const std::uint64_t start = std::uint64_t(second) * 4;
  ASSERT_GT(start, 0xFFFFFFFFu);
  ModBass::PlayFile(session, path, start, start + 176400);
  ASSERT_NE(session.CurrentStream, 0u);
  EXPECT_EQ(session.SegmentStart, start);
  EXPECT_DOUBLE_EQ(seekMax, 1.0);
  auto heard = [&session] {
    std::int16_t out[2 * 4];
    EXPECT_EQ(session.Library().ChannelRender(session.CurrentStream, out, 4), 4);
    return std::vector<int>{out[0], out[2], out[4], out[6]};
  };
  EXPECT_EQ(heard(), (std::vector<int>{16384, 8192, -8192, -16384}));
  const std::uint64_t earlier = std::uint64_t(first) * 4;
  ASSERT_GT(earlier, 0x7FFFFFFFu);
  ModBass::SetPositionBytes(session.Library(), session.CurrentStream, earlier);
  EXPECT_DOUBLE_EQ(ModBass::PositionSeconds(session.Library(), session.CurrentStream), double(first) / 44100);
  EXPECT_EQ(heard(), (std::vector<int>{16384, 8192, -8192, -16384}));
}
