// The heard position between device blocks, with and without a card's own buffer.

#include <gtest/gtest.h>

#include <vector>

#include "audio/Stream.h"

namespace {

class Silence : public IDecoder {
 public:
  explicit Silence(std::int64_t length = 10000) : m_length(length) {}
  int SampleRate() const override { return 44100; }
  int Channels() const override { return 2; }
  std::int64_t LengthFrames() const override { return m_length; }
  int Read(float* out, int frames) override {
    const int n = int(std::min<std::int64_t>(frames, m_length - m_at));
    std::fill(out, out + 2 * n, 0.0f);
    m_at += n;
    return n;
  }
  bool Seek(std::int64_t frame) override {
    m_at = frame;
    return true;
  }
  std::int64_t FileSize() const override { return 0; }

 protected:
  std::int64_t m_length;
  std::int64_t m_at = 0;
};

// Each frame's sample tells its own number, so a spectrum window shows what it holds.
class Ramp : public Silence {
 public:
  using Silence::Silence;
  int Read(float* out, int frames) override {
    const std::int64_t first = m_at;
    const int n = Silence::Read(out, frames);
    for (int i = 0; i < n; ++i) out[2 * i] = out[2 * i + 1] = Sample(first + i);
    return n;
  }
  static float Sample(std::int64_t frame) { return float(frame + 1) / 65536.0f; }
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

// A device of large blocks on a card that holds a block of its own: the spectrum window ending at
// the heard frame is still the sound, sample for sample, when the device has just taken a block.
TEST(StreamClock, SpectrumWindowIsTheHeardSoundBehindLargeBlocks) {
  constexpr int kBlock = 4096, kWindow = 4096;
  Stream s(std::make_unique<Ramp>(), "ramp");
  ASSERT_TRUE(s.Valid());
  std::vector<float> buf(2 * 10000);
  const auto t0 = Stream::Clock::now();
  ASSERT_EQ(s.Pull(buf.data(), kBlock), kBlock);
  ASSERT_EQ(s.Pull(buf.data(), 10000 - kBlock), 10000 - kBlock);  // the rest, as a block
  s.NoteDeviceBlock(kBlock, 10000 - kBlock, t0, kBlock);
  const std::int64_t heard = s.HeardFrame(t0);
  ASSERT_EQ(heard, kBlock);  // the block before is still being heard
  std::vector<float> window(kWindow);
  s.RecentMono(heard, window.data(), kWindow);
  for (int i = 0; i < kWindow; ++i) ASSERT_FLOAT_EQ(window[i], Ramp::Sample(heard - kWindow + i)) << i;
}

// The window read back from the ring of recent sound (32768 samples): across the ring's end, the
// whole ring, and zeros for frames the stream has made no sound for (before its start or a jump,
// or too old to be kept).
TEST(StreamClock, RecentSoundReadsAcrossTheRingWithZerosWhereNoneWasKept) {
  const struct {
    std::int64_t from, to;  // the frames pulled
    std::int64_t frame;     // the window ends just before it
    int count;
  } cases[] = {
      {0, 40000, 40000, 4096},        // across the ring's end: 35904 ... 39999
      {0, 40000, 32768 + 100, 4096},  // just past it
      {0, 3000, 3000, 4096},          // the start: 1096 zeros first
      {20000, 26000, 26000, 8192},    // a jump: none kept before 20000
      {0, 40000, 40000, 40000},       // more than the ring: the oldest 7232 are gone
      {0, 40000, 45000, 4096},        // not made yet: the newest there is
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame * 10 + c.count);
    Stream s(std::make_unique<Ramp>(50000), "ramp");
    ASSERT_TRUE(s.SeekFrame(c.from));
    std::vector<float> buf(2 * 4096);
    for (std::int64_t at = c.from; at < c.to; at += 4096)
      ASSERT_EQ(s.Pull(buf.data(), int(std::min<std::int64_t>(4096, c.to - at))),
                std::min<std::int64_t>(4096, c.to - at));
    std::vector<float> window(std::size_t(c.count), -1.0f);
    s.RecentMono(c.frame, window.data(), c.count);
    const std::int64_t end = std::min(c.frame, c.to), kept = std::max(c.from, c.to - 32768);
    for (int i = 0; i < c.count; ++i) {
      const std::int64_t at = end - c.count + i;
      ASSERT_EQ(window[std::size_t(i)], at >= kept ? Ramp::Sample(at) : 0.0f) << i;
    }
  }
}

}  // namespace
