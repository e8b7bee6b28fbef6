// The store of measured loudness on raw bytes: parse, write out and parse again to the same text.
#include <cstddef>
#include <cstdint>

#include "info/LoudnessStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  LoudnessStore store;
  store.Parse(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
  store.Find(QStringLiteral("/nonexistent/song.mp3"));
  const QByteArray once = store.Serialise();
  LoudnessStore again;
  again.Parse(once);
  if (again.Count() != store.Count() || again.Serialise() != once) __builtin_trap();
  return 0;
}
