// Lyrics loader on raw bytes: split and decode as a lyrics file is, load, then walk the timeline
// forwards and backwards (the karaoke highlight on every other input) and lay it out.
#include <cstddef>
#include <cstdint>

#include "info/modLrc.h"
#include "storage/ModTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  modLrc::KaraOK = int(size % 2);  // word-timed lines grow their highlight only in karaoke
  if (!modLrc::LoadLrcLines(ModTextFile::SplitTextLines(bytes))) return 0;
  const float end = modLrc::LrcLines[size_t(modLrc::LrcCount)].StartTime;
  for (double pos : {-1.0, 0.0, 0.5, 3.0, 61.0, 2.0, double(end), double(end) + 1, 1e12}) {
    auto frame = modLrc::ShowLrcAt(pos, 300, 200, [](const QString& t) { return 7.0 * double(t.size()); });
    if (frame && (frame->current < 0 || frame->current > modLrc::LrcCount)) __builtin_trap();
  }
  for (std::size_t i = 1; i < std::size_t(modLrc::LrcCount); ++i)
    if (modLrc::LrcLines[i].StartTime < modLrc::LrcLines[i - 1].StartTime) __builtin_trap();
  modLrc::LayoutLrc(300, 200);
  return 0;
}
