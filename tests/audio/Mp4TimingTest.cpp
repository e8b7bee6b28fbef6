// The length of an MP4 track from its own boxes: the sample table's exact end wins over an edit
// list rounded to a coarse movie scale, while an edit that really ends early (end padding) is
// kept.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Mp4Timing.h"

namespace {

using Bytes = std::string;

Bytes U32(std::uint32_t v) {
  return Bytes{char(v >> 24), char(v >> 16 & 0xFF), char(v >> 8 & 0xFF), char(v & 0xFF)};
}
Bytes Box(const char* type, const Bytes& payload) {
  return U32(std::uint32_t(payload.size() + 8)) + type + payload;
}
Bytes Full(const Bytes& rest) { return U32(0) + rest; }  // version 0, no flags

struct Edit {
  std::int32_t mediaTime;
  std::uint32_t duration;  // movie units
};

// A movie of one track (id 1): a movie time scale, the 44 100 Hz media's sample table and edits.
Bytes Movie(std::uint32_t movieScale, const std::vector<std::pair<std::uint32_t, std::uint32_t>>& stts,
            const std::vector<Edit>& edits) {
  Bytes table = U32(std::uint32_t(stts.size())), list = U32(std::uint32_t(edits.size()));
  for (const auto& [count, delta] : stts) table += U32(count) + U32(delta);
  for (const Edit& e : edits) list += U32(e.duration) + U32(std::uint32_t(e.mediaTime)) + U32(0x10000);
  const Bytes mdia = Box("mdhd", Full(U32(0) + U32(0) + U32(44100) + U32(0))) +
                     Box("minf", Box("stbl", Box("stts", Full(table))));
  const Bytes trak =
      Box("tkhd", Full(U32(0) + U32(0) + U32(1))) + Box("edts", Box("elst", Full(list))) + Box("mdia", mdia);
  return Box("mvhd", Full(U32(0) + U32(0) + U32(movieScale) + U32(0))) + Box("trak", trak);
}

std::int64_t Played(const Bytes& movie, std::uint32_t track = 1) {
  const auto t =
      Mp4Timing::FromMovie(reinterpret_cast<const std::uint8_t*>(movie.data()), movie.size(), track);
  return t ? t->PlayedLength() : -2;
}

}  // namespace

TEST(Mp4Timing, ExactSampleTableOverARoundedEditButRealEndPaddingKept) {
  // FFmpeg's AAC encoder: 1024 priming samples, then 20001 samples to the table's exact end.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> ffmpeg = {{20, 1024}, {1, 545}};
  struct Case {
    const char* what;
    Bytes movie;
    std::uint32_t track;
    std::int64_t played;  // -1 no length, -2 not read
  } cases[] = {
      {"edit rounded down to whole ms", Movie(1000, ffmpeg, {{1024, 453}}), 1, 20001},
      {"edit rounded up", Movie(1000, ffmpeg, {{1024, 454}}), 1, 20001},
      {"empty edit before the sound", Movie(1000, ffmpeg, {{-1, 10}, {1024, 453}}), 1, 20001},
      {"edit of duration 0: the whole media", Movie(1000, ffmpeg, {{1024, 0}}), 1, 20001},
      // Whole frames in the table, the end padding in a sample-exact edit.
      {"end padding", Movie(44100, {{21, 1024}}, {{2112, 18000}}), 1, 18000},
      {"end padding beyond a coarse scale's step", Movie(600, {{21, 1024}}, {{2112, 250}}), 1, 18375},
      {"priming past the sound", Movie(1000, ffmpeg, {{30000, 453}}), 1, -1},
      {"two edits that play", Movie(1000, ffmpeg, {{1024, 200}, {5000, 200}}), 1, -2},
      {"another track", Movie(1000, ffmpeg, {{1024, 453}}), 2, -2},
  };
  for (const Case& c : cases) EXPECT_EQ(Played(c.movie, c.track), c.played) << c.what;

  // A box cut anywhere is not read, and never read past.
  const Bytes whole = cases[0].movie;
  for (std::size_t n = 0; n < whole.size(); ++n) EXPECT_EQ(Played(whole.substr(0, n)), -2) << n;
}
