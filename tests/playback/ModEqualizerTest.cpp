#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "audio/AudioSession.h"
#include "audio/AudioTestSupport.h"
#include "audio/ModBass.h"
#include "platform/ModSetting.h"
#include "playback/ModEqualizer.h"

namespace {

class ModEqualizerTest : public ::testing::Test {
 protected:
  AudioSession session;
  ModEqualizer equalizer{session};
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    session.Library().Init(0, 44100);
    session.Library().SetStreamVolume(10000);
    m_song = m_dir.filePath("sine.wav");
    // 250 Hz sits on a band's centre: every preset's gain there shows in the level.
    ASSERT_TRUE(audiotest::WriteSine(m_song, 44100, 2, 250, 0.25, 22050));
    equalizer.SetStoreHook([this](int entry) { m_stored = QString::number(entry); });
  }
  void TearDown() override {
    session.Hooks = {};
    session.Library().StreamFree(session.CurrentStream);
    session.CurrentStream = 0;
    session.Library().Free();
    equalizer.IndexEQ = 0;
    equalizer.SetStoreHook({});
  }
  // Renders the song from its start through the effects now on the current stream.
  std::vector<std::int16_t> RenderCurrent() {
    session.Library().ChannelSetPosition(session.CurrentStream, 0);
    return audiotest::RenderAll(session.Library(), session.CurrentStream);
  }
  QString StoredIndex() const { return m_stored; }

  QTemporaryDir m_dir;
  QString m_stored = QStringLiteral("unset");
  QString m_song;
};

}  // namespace

TEST_F(ModEqualizerTest, PresetPutsTenBandsWithTheGivenGains) {
  session.CurrentStream = ModBass::OpenStream(session.Library(), m_song);
  ASSERT_NE(session.CurrentStream, 0u);
  equalizer.ApplyEqualizer(3);  // "搖滾"
  EXPECT_EQ(equalizer.IndexEQ, 3);
  EXPECT_EQ(StoredIndex(), "3");
  const float rock[10] = {-2, 0, 2, 4, -2, -2, 0, 0, 4, 4};
  const float centers[10] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  for (int i = 0; i < 10; ++i) {
    AudioLibrary::ParamEq p;
    ASSERT_TRUE(session.Library().FXGetParameters(equalizer.EqEffects[size_t(i)], p)) << i;
    EXPECT_FLOAT_EQ(p.center, centers[i]);
    EXPECT_FLOAT_EQ(p.bandwidth, 20.0f);
    EXPECT_FLOAT_EQ(p.gain, rock[i]);
  }
}

TEST_F(ModEqualizerTest, SamePresetTwiceSoundsLikeOnceAndOffRestoresTheDrySound) {
  session.CurrentStream = ModBass::OpenStream(session.Library(), m_song);
  ASSERT_NE(session.CurrentStream, 0u);
  const auto dry = RenderCurrent();

  equalizer.ApplyEqualizer(9);  // "古典樂": +6 dB at 250 Hz
  const auto first = equalizer.EqEffects;
  const auto once = RenderCurrent();
  EXPECT_GT(audiotest::Rms(once, 4410), audiotest::Rms(dry, 4410) * 1.5);

  equalizer.ApplyEqualizer(9);
  // The first ten are gone (twenty bands would double every gain).
  for (AudioLibrary::Handle fx : first) {
    AudioLibrary::ParamEq p;
    EXPECT_FALSE(session.Library().FXGetParameters(fx, p));
  }
  EXPECT_EQ(RenderCurrent(), once);

  equalizer.ApplyEqualizer(1);
  EXPECT_EQ(RenderCurrent(), dry);
  EXPECT_EQ(StoredIndex(), "1");

  // Out-of-range entries change nothing on the stream but are still stored.
  equalizer.ApplyEqualizer(9);
  const double level = audiotest::Rms(RenderCurrent(), 4410);
  for (int entry : {0, 13}) {
    equalizer.ApplyEqualizer(entry);
    EXPECT_NEAR(audiotest::Rms(RenderCurrent(), 4410), level, level * 0.01) << entry;
    EXPECT_EQ(StoredIndex(), QString::number(entry));
  }
}

TEST_F(ModEqualizerTest, InstalledPresetFollowsEveryNewStream) {
  equalizer.Install();
  // Fresh settings: no effects, but the key is written at the first song.
  ModBass::PlayFile(session, m_song, 0, 0);
  ASSERT_NE(session.CurrentStream, 0u);
  EXPECT_EQ(StoredIndex(), "0");
  const auto dry = RenderCurrent();

  // Chosen while stopped, it takes effect with the next song.
  session.Library().StreamFree(session.CurrentStream);
  session.CurrentStream = 0;
  equalizer.ApplyEqualizer(9);
  EXPECT_EQ(equalizer.IndexEQ, 9);
  ModBass::PlayFile(session, m_song, 0, 0);
  const auto withPreset = RenderCurrent();
  EXPECT_NE(withPreset, dry);
  ModBass::PlayFile(session, m_song, 0, 0);
  EXPECT_EQ(RenderCurrent(), withPreset);

  equalizer.ApplyEqualizer(1);
  ModBass::PlayFile(session, m_song, 0, 0);
  EXPECT_EQ(RenderCurrent(), dry);
}

TEST(ModEqualizerMenu, EntriesInMenuOrder) {
  const auto& p = ModEqualizer::Presets();
  for (int i = 0; i < ModEqualizer::EntryCount; ++i) EXPECT_EQ(p[size_t(i)].entry, i + 1);
  EXPECT_EQ(p[0].text, "關閉等化器");
  EXPECT_TRUE(p[0].gains.isEmpty());
  EXPECT_EQ(p[11].text, "歌劇");
  for (int i = 1; i < ModEqualizer::EntryCount; ++i) EXPECT_EQ(p[size_t(i)].gains.split(',').size(), 10) << i;
}
