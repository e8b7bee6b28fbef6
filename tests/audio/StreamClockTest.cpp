// The heard position between device blocks, with and without a card's own buffer.

#include <gtest/gtest.h>

#include <vector>

#include "audio/Stream.h"

namespace {

class Silence : public IDecoder {
 public:
  int SampleRate() const override { return 44100; }
  int Channels() const override { return 2; }
  std::int64_t LengthFrames() const override { return 10000; }
  int Read(float* out, int frames) override {
    const int n = int(std::min<std::int64_t>(frames, 10000 - m_at));
    std::fill(out, out + 2 * n, 0.0f);
    m_at += n;
    return n;
  }
  bool Seek(std::int64_t frame) override {
    m_at = frame;
    return true;
  }
  std::int64_t FileSize() const override { return 0; }

 private:
  std::int64_t m_at = 0;
};

using namespace std::chrono;

TEST(StreamClock, HeardPositionFollowsTheClockWithinTheDevicesBlocks) {
  const struct {
    int latency;
    double ms;        // time since the device took the block
    std::int64_t at;  // heard frame
  } cases[] = {
      {0, 0, 5000},
      {0, 10, 5441},
      {0, 100, 6024},  // never past the block
      {1024, 0, 5000},
      {1024, 10, 5000},  // the card's buffer holds the restart point
      {1024, 30, 5000 + 1323 - 1024},
      {1024, 100, 6024},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.latency * 1000 + int(c.ms));
    Stream s(std::make_unique<Silence>(), "silence");
    ASSERT_TRUE(s.Valid());
    ASSERT_TRUE(s.SeekFrame(5000));
    std::vector<float> buf(2 * 1024);
    const auto t0 = Stream::Clock::now();
    ASSERT_EQ(s.Pull(buf.data(), 1024), 1024);
    s.NoteDeviceBlock(5000, 1024, t0, c.latency);
    EXPECT_EQ(s.HeardFrame(t0 + microseconds(std::int64_t(c.ms * 1000))), c.at);
  }
}

TEST(StreamClock, TheLastBlockIsHeardToTheEnd) {
  Stream s(std::make_unique<Silence>(), "silence");
  ASSERT_TRUE(s.SeekFrame(9500));
  std::vector<float> buf(2 * 1024);
  const auto t0 = Stream::Clock::now();
  ASSERT_EQ(s.Pull(buf.data(), 1024), 500);
  s.NoteDeviceBlock(9500, 500, t0, 1024);
  EXPECT_TRUE(s.AtEnd());
  EXPECT_LT(s.HeardFrame(t0 + milliseconds(20)), 10000);
  EXPECT_EQ(s.HeardFrame(t0 + milliseconds(40)), 10000);
}

}  // namespace
