// Arbitrary bytes as the contents of an MP4 movie box: the track timing the FFmpeg plug-in reads
// for exact song lengths.

#include <cstddef>
#include <cstdint>

#include "Mp4Timing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (std::uint32_t track : {1u, 2u})
    if (const auto t = Mp4Timing::FromMovie(data, size, track)) (void)t->PlayedLength();
  return 0;
}
