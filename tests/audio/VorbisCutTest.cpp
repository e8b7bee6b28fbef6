// An Ogg Vorbis file cut short plays as far as it goes, sample for sample as the whole file does.

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "AudioTestSupport.h"
#include "audio/AudioLibrary.h"

using namespace AudioLibrary;

namespace {

QByteArray ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class VorbisCut : public ::testing::Test {
 protected:
  AudioLibrary::Library lib;
  void SetUp() override { ASSERT_TRUE(lib.Init(0, 44100)); }
  void TearDown() override { lib.Free(); }
};

}  // namespace

// The tiny fixtures hold their sound in one page, so a cut leaves no whole page of sound: only the
// whole packets of the cut page give it.
TEST_F(VorbisCut, PlaysTheWholePacketsBeforeTheCut) {
  const struct {
    const char* name;
    bool resampled;  // the resampler's last block ends where the stream ends, so it may differ
  } files[] = {{"stereo44.ogg", false}, {"mono48.ogg", true}};
  for (const auto& [name, resampled] : files) {
    SCOPED_TRACE(name);
    const Handle whole = lib.StreamCreateFile(audiotest::Fixture(name));
    ASSERT_NE(whole, 0u);
    const std::vector<std::int16_t> all = audiotest::RenderAll(lib, whole);
    lib.StreamFree(whole);

    QTemporaryDir dir;
    const QByteArray bytes = ReadAll(audiotest::Fixture(name));
    std::size_t previous = 0;
    for (int fifths : {4, 5}) {
      SCOPED_TRACE(fifths);
      const QString path = dir.filePath(QString("cut%1.ogg").arg(fifths));
      QFile out(path);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(bytes.left(bytes.size() * fifths / 5 - (fifths == 5 ? 1 : 0)));
      out.close();
      const Handle h = lib.StreamCreateFile(path);
      ASSERT_NE(h, 0u);
      const std::uint64_t length = lib.ChannelGetLength(h);
      const std::vector<std::int16_t> got = audiotest::RenderAll(lib, h);
      EXPECT_EQ(got.size() * 2, length);
      EXPECT_GT(got.size(), previous);  // a later cut gives more
      previous = got.size();
      ASSERT_LE(got.size(), all.size());
      const std::size_t same = resampled ? got.size() - 4096 : got.size();
      EXPECT_TRUE(std::equal(got.begin(), got.begin() + std::ptrdiff_t(same), all.begin()));
      if (!resampled) {
        // The recovered part seeks like any other.
        const std::uint64_t middle = length / 2 / 4 * 4;
        ASSERT_TRUE(lib.ChannelSetPosition(h, middle));
        const std::vector<std::int16_t> tail = audiotest::RenderAll(lib, h);
        EXPECT_TRUE(std::equal(tail.begin(), tail.end(), got.begin() + std::ptrdiff_t(middle / 2)));
      }
      lib.StreamFree(h);
    }
  }
}
