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
  void SetUp() override {
    ASSERT_TRUE(m_dir.isValid());
    AudioLibrary::Init(0, 44100);
    AudioLibrary::SetStreamVolume(10000);
    m_song = m_dir.filePath("sine.wav");
    // 250 Hz sits on a band's centre: every preset's gain there shows in the level.
    ASSERT_TRUE(audiotest::WriteSine(m_song, 44100, 2, 250, 0.25, 22050));
    ModEqualizer::SetStoreHook([this](int entry) { m_stored = QString::number(entry); });
  }
  void TearDown() override {
    ModBass::Hooks() = {};
    AudioLibrary::StreamFree(ModBass::CurrentStream);
    ModBass::CurrentStream = 0;
    AudioLibrary::Free();
    ModEqualizer::IndexEQ = 0;
    ModEqualizer::SetStoreHook({});
  }
  // Renders the song from its start through the effects now on the current stream.
  std::vector<std::int16_t> RenderCurrent() {
    AudioLibrary::ChannelSetPosition(ModBass::CurrentStream, 0);
    return audiotest::RenderAll(ModBass::CurrentStream);
  }
  QString StoredIndex() const { return m_stored; }

  QTemporaryDir m_dir;
  QString m_stored = QStringLiteral("unset");
  QString m_song;
};

}  // namespace

TEST_F(ModEqualizerTest, PresetPutsTenBandsWithTheGivenGains) {
  ModBass::CurrentStream = ModBass::OpenStream(m_song);
  ASSERT_NE(ModBass::CurrentStream, 0u);
  ModEqualizer::ApplyEqualizer(3);  // "搖滾"
  EXPECT_EQ(ModEqualizer::IndexEQ, 3);
  EXPECT_EQ(StoredIndex(), "3");
  const float rock[10] = {-2, 0, 2, 4, -2, -2, 0, 0, 4, 4};
  const float centers[10] = {31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
  for (int i = 0; i < 10; ++i) {
    AudioLibrary::ParamEq p;
    ASSERT_TRUE(AudioLibrary::FXGetParameters(ModEqualizer::EqEffects[size_t(i)], p)) << i;
    EXPECT_FLOAT_EQ(p.center, centers[i]);
    EXPECT_FLOAT_EQ(p.bandwidth, 20.0f);
    EXPECT_FLOAT_EQ(p.gain, rock[i]);
  }
}

TEST_F(ModEqualizerTest, SamePresetTwiceSoundsLikeOnceAndOffRestoresTheDrySound) {
  ModBass::CurrentStream = ModBass::OpenStream(m_song);
  ASSERT_NE(ModBass::CurrentStream, 0u);
  const auto dry = RenderCurrent();

  ModEqualizer::ApplyEqualizer(9);  // "古典樂": +6 dB at 250 Hz
  const auto first = ModEqualizer::EqEffects;
  const auto once = RenderCurrent();
  EXPECT_GT(audiotest::Rms(once, 4410), audiotest::Rms(dry, 4410) * 1.5);

  ModEqualizer::ApplyEqualizer(9);
  // The first ten are gone (twenty bands would double every gain).
  for (AudioLibrary::Handle fx : first) {
    AudioLibrary::ParamEq p;
    EXPECT_FALSE(AudioLibrary::FXGetParameters(fx, p));
  }
  EXPECT_EQ(RenderCurrent(), once);

  ModEqualizer::ApplyEqualizer(1);
  EXPECT_EQ(RenderCurrent(), dry);
  EXPECT_EQ(StoredIndex(), "1");

  // Out-of-range entries change nothing on the stream but are still stored.
  ModEqualizer::ApplyEqualizer(9);
  const double level = audiotest::Rms(RenderCurrent(), 4410);
  for (int entry : {0, 13}) {
    ModEqualizer::ApplyEqualizer(entry);
    EXPECT_NEAR(audiotest::Rms(RenderCurrent(), 4410), level, level * 0.01) << entry;
    EXPECT_EQ(StoredIndex(), QString::number(entry));
  }
}

TEST_F(ModEqualizerTest, InstalledPresetFollowsEveryNewStream) {
  ModEqualizer::Install();
  // Fresh settings: no effects, but the key is written at the first song.
  ModBass::PlayFile(session, m_song, 0, 0);
  ASSERT_NE(ModBass::CurrentStream, 0u);
  EXPECT_EQ(StoredIndex(), "0");
  const auto dry = RenderCurrent();

  // Chosen while stopped, it takes effect with the next song.
  AudioLibrary::StreamFree(ModBass::CurrentStream);
  ModBass::CurrentStream = 0;
  ModEqualizer::ApplyEqualizer(9);
  EXPECT_EQ(ModEqualizer::IndexEQ, 9);
  ModBass::PlayFile(session, m_song, 0, 0);
  const auto withPreset = RenderCurrent();
  EXPECT_NE(withPreset, dry);
  ModBass::PlayFile(session, m_song, 0, 0);
  EXPECT_EQ(RenderCurrent(), withPreset);

  ModEqualizer::ApplyEqualizer(1);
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
