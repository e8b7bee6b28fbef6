// Lyrics loader on raw bytes: split and decode as a lyrics file is, load, then walk the timeline
// forwards and backwards (the karaoke highlight on every other input) and lay it out; text
// without times is loaded as plain lyrics and scrolled.
#include <cstddef>
#include <cstdint>

#include "info/modLrc.h"
#include "storage/ModTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  modLrc::KaraOK = int(size % 2);  // word-timed lines grow their highlight only in karaoke
  const QStringList lines = ModTextFile::SplitTextLines(bytes);
  if (!modLrc::LoadLrcLines(lines)) {
    // Text without times: a static text, never a current line, scrolled within its rows.
    if (!modLrc::LoadPlainLines(lines)) return 0;
    if (modLrc::ShowLrcAt(1.0, 300, 200, [](const QString& t) { return 7.0 * double(t.size()); }))
      __builtin_trap();
    int top = modLrc::LayoutLrc(300, 129).panelTop;
    for (int notches : {-1, -1000, 3, 1000, -2}) {
      top = modLrc::ScrolledPanelTop(top, notches, 129);
      if (top > 0 || top < -modLrc::RowHeight * modLrc::LrcCount) __builtin_trap();
      const auto [first, last] = modLrc::WholeRows(top, 129, modLrc::LrcCount + 1);
      if (first < 0 || last >= modLrc::LrcCount + 1) __builtin_trap();
    }
    return 0;
  }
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
