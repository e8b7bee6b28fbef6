#pragma once
// The timing of one track of an MP4 file, read from its own boxes: the media's sample count
// (stts), its edit list and both time scales. FFmpeg keeps the edit list's duration only in the
// movie's time scale, often milliseconds, which cuts tens of samples off a song whose encoder
// wrote its end exactly into the sample table; these numbers let the plug-in give the sound
// its exact length.

#include <cstddef>
#include <cstdint>
#include <optional>

struct Mp4Timing {
  std::int64_t movieTimescale = 0;  // mvhd
  std::int64_t mediaTimescale = 0;  // mdhd
  std::int64_t mediaDuration = 0;   // the sum of the sample table's durations, media units
  std::int64_t editStart = 0;       // the one edit's media time: the encoder's priming
  std::int64_t editDuration = 0;    // the one edit's duration, movie units

  // The samples (media units) the track plays: from the priming to the end of the sample table,
  // or to the edit's end where that lies before it by more than the movie scale's rounding.
  // -1 when the numbers do not describe a track that plays.
  std::int64_t PlayedLength() const;

  // The contents of a `moov` box (without its own header), for the track with `trackId`. Empty
  // when any of the boxes is missing or damaged, or the track has other than one edit that plays
  // (empty edits before it aside).
  static std::optional<Mp4Timing> FromMovie(const std::uint8_t* data, std::size_t size,
                                            std::uint32_t trackId);
  // The same from the file's top-level `moov` box.
  static std::optional<Mp4Timing> FromFile(const char* path, std::uint32_t trackId);
};
