// The lyric shifts file on raw bytes: what is read is written back and read as the same.
#include <cstddef>
#include <cstdint>

#include "info/LyricShifts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QStringList order;
  const QHash<QString, double> read = LyricShifts::Parse(bytes, &order);
  if (order.size() != read.size() || read.size() > LyricShifts::kMaxSongs) __builtin_trap();
  QStringList againOrder;
  const QHash<QString, double> again = LyricShifts::Parse(LyricShifts::Serialise(read, order), &againOrder);
  // Names with a line break are not written; everything else comes back as it was.
  for (const QString& song : order)
    if (!song.contains(u'\n') && again.value(song) != read.value(song)) __builtin_trap();
  return 0;
}
