#include "Mp4Timing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace {

// A movie box larger than this is not read: real ones hold a few megabytes at most.
constexpr std::uint64_t kMaxMovieBytes = 64u << 20;

std::uint64_t Be(const std::uint8_t* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v = v << 8 | p[i];
  return v;
}

struct Span {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  bool Has(std::size_t at, std::size_t bytes) const { return at <= size && bytes <= size - at; }
  std::uint64_t At(std::size_t at, int bytes) const { return Be(data + at, bytes); }
};

// The payload of the first child box of `type` within `parent`; empty when there is none or the
// boxes do not fit.
std::optional<Span> Child(Span parent, const char* type, std::size_t skip = 0) {
  std::size_t at = 0;
  while (parent.Has(at, 8)) {
    std::uint64_t size = parent.At(at, 4);
    std::size_t header = 8;
    if (size == 1) {
      if (!parent.Has(at, 16)) return std::nullopt;
      size = parent.At(at + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = parent.size - at;
    }
    if (size < header || size > parent.size - at) return std::nullopt;
    if (std::memcmp(parent.data + at + 4, type, 4) == 0) {
      if (skip == 0) return Span{parent.data + at + header, std::size_t(size) - header};
      --skip;
    }
    at += std::size_t(size);
  }
  return std::nullopt;
}

std::optional<Span> Path(Span from, std::initializer_list<const char*> types) {
  std::optional<Span> s = from;
  for (const char* t : types)
    if (!(s = Child(*s, t))) return std::nullopt;
  return s;
}

// A full box's time scale and duration (mvhd, mdhd): version 1 has 64-bit times.
bool ScaleAndDuration(Span box, std::int64_t& scale, std::int64_t& duration) {
  if (!box.Has(0, 4)) return false;
  const bool wide = box.At(0, 1) == 1;
  const std::size_t at = wide ? 20 : 12;
  if (!box.Has(at, wide ? 12 : 8)) return false;
  scale = std::int64_t(box.At(at, 4));
  duration = std::int64_t(box.At(at + 4, wide ? 8 : 4) & 0x7FFFFFFFFFFFFFFFull);
  return scale > 0;
}

std::optional<std::uint32_t> TrackId(Span tkhd) {
  if (!tkhd.Has(0, 4)) return std::nullopt;
  const std::size_t at = tkhd.At(0, 1) == 1 ? 20 : 12;
  if (!tkhd.Has(at, 4)) return std::nullopt;
  return std::uint32_t(tkhd.At(at, 4));
}

std::optional<std::int64_t> SampleTableDuration(Span stts) {
  if (!stts.Has(0, 8)) return std::nullopt;
  const std::uint64_t entries = stts.At(4, 4);
  if (entries > (stts.size - 8) / 8) return std::nullopt;
  std::uint64_t total = 0;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::size_t at = std::size_t(8 + 8 * i);
    constexpr std::uint64_t kMost = std::uint64_t(std::numeric_limits<std::int64_t>::max() / 2);
    const std::uint64_t term = stts.At(at, 4) * stts.At(at + 4, 4);  // two 32-bit numbers: no overflow
    if (term > kMost || (total += term) > kMost) return std::nullopt;
  }
  return std::int64_t(total);
}

// The one edit that plays, after any empty ones; false for none or for more than one.
bool OneEdit(Span elst, std::int64_t& start, std::int64_t& duration) {
  if (!elst.Has(0, 8)) return false;
  const bool wide = elst.At(0, 1) == 1;
  const std::size_t entrySize = wide ? 20 : 12;
  const std::uint64_t entries = elst.At(4, 4);
  if (entries > (elst.size - 8) / entrySize) return false;
  int playing = 0;
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::size_t at = std::size_t(8 + entrySize * i);
    const std::uint64_t segment = elst.At(at, wide ? 8 : 4);
    const std::uint64_t rawTime = elst.At(at + (wide ? 8 : 4), wide ? 8 : 4);
    const std::int64_t time =
        wide ? std::int64_t(rawTime) : std::int64_t(std::int32_t(std::uint32_t(rawTime)));
    if (time == -1) {
      if (playing) return false;  // a gap after the sound
      continue;
    }
    if (time < 0 || ++playing > 1) return false;
    start = time;
    duration = std::int64_t(segment & 0x7FFFFFFFFFFFFFFFull);
  }
  return playing == 1;
}

}  // namespace

std::int64_t Mp4Timing::PlayedLength() const {
  if (movieTimescale <= 0 || mediaTimescale <= 0 || editStart < 0 || editStart >= mediaDuration) return -1;
  const std::int64_t exact = mediaDuration - editStart;
  // An edit of duration 0 spans the whole media.
  if (editDuration <= 0) return exact;
  // The edit in media units, and what its coarser scale may have rounded away.
  const long double edit = (long double)editDuration * mediaTimescale / movieTimescale;
  const long double rounding = (long double)mediaTimescale / movieTimescale + 1;
  if (edit + rounding >= (long double)exact) return exact;
  return std::int64_t(edit);
}

std::optional<Mp4Timing> Mp4Timing::FromMovie(const std::uint8_t* data, std::size_t size,
                                              std::uint32_t trackId) {
  const Span moov{data, size};
  Mp4Timing t;
  std::int64_t movieDuration = 0;
  const std::optional<Span> mvhd = Child(moov, "mvhd");
  if (!mvhd || !ScaleAndDuration(*mvhd, t.movieTimescale, movieDuration)) return std::nullopt;
  for (std::size_t k = 0;; ++k) {
    const std::optional<Span> trak = Child(moov, "trak", k);
    if (!trak) return std::nullopt;
    const std::optional<Span> tkhd = Child(*trak, "tkhd");
    if (!tkhd || TrackId(*tkhd) != trackId) continue;
    const std::optional<Span> mdhd = Path(*trak, {"mdia", "mdhd"});
    const std::optional<Span> stts = Path(*trak, {"mdia", "minf", "stbl", "stts"});
    const std::optional<Span> elst = Path(*trak, {"edts", "elst"});
    std::int64_t mediaHeaderDuration = 0;
    if (!mdhd || !stts || !elst || !ScaleAndDuration(*mdhd, t.mediaTimescale, mediaHeaderDuration))
      return std::nullopt;
    const std::optional<std::int64_t> table = SampleTableDuration(*stts);
    if (!table || !OneEdit(*elst, t.editStart, t.editDuration)) return std::nullopt;
    t.mediaDuration = *table;
    return t;
  }
}

std::optional<Mp4Timing> Mp4Timing::FromFile(const char* path, std::uint32_t trackId) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path, "rb"), &std::fclose);
  if (!f || std::fseek(f.get(), 0, SEEK_END) != 0) return std::nullopt;
  const long end = std::ftell(f.get());
  if (end < 0) return std::nullopt;
  const std::uint64_t fileSize = std::uint64_t(end);
  std::uint8_t head[16];
  for (std::uint64_t at = 0; fileSize - at >= 8;) {
    if (std::fseek(f.get(), long(at), SEEK_SET) != 0 || std::fread(head, 1, 8, f.get()) != 8)
      return std::nullopt;
    std::uint64_t size = Be(head, 4), header = 8;
    if (size == 1) {
      if (std::fread(head + 8, 1, 8, f.get()) != 8) return std::nullopt;
      size = Be(head + 8, 8);
      header = 16;
    } else if (size == 0) {
      size = fileSize - at;  // the last box, to the end of the file
    }
    if (size < header || size > fileSize - at) return std::nullopt;
    if (std::memcmp(head + 4, "moov", 4) == 0) {
      const std::uint64_t payload = size - header;
      if (payload > kMaxMovieBytes) return std::nullopt;
      std::vector<std::uint8_t> movie(static_cast<std::size_t>(payload));
      if (std::fread(movie.data(), 1, movie.size(), f.get()) != movie.size()) return std::nullopt;
      return FromMovie(movie.data(), movie.size(), trackId);
    }
    at += size;
  }
  return std::nullopt;
}
