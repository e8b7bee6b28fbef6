// Lyrics loader on raw bytes: split and decode as a lyrics file is, load, then walk the timeline
// forwards and backwards (the karaoke highlight on every other input) and lay it out; text
// without times is loaded as plain lyrics and scrolled.
#include <cstddef>
#include <cstdint>

#include "info/LrcState.h"
#include "storage/ModTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  modLrc::LrcState lrc;
  lrc.KaraOK = int(size % 2);  // word-timed lines grow their highlight only in karaoke
  const QStringList lines = ModTextFile::SplitTextLines(bytes);
  if (!lrc.LoadLrcLines(lines)) {
    // Text without times: a static text, never a current line, scrolled within its rows.
    if (!lrc.LoadPlainLines(lines)) return 0;
    if (lrc.ShowLrcAt(1.0, 300, 200, [](const QString& t) { return 7.0 * double(t.size()); }))
      __builtin_trap();
    int top = lrc.LayoutLrc(300, 129).panelTop;
    for (int notches : {-1, -1000, 3, 1000, -2}) {
      top = lrc.ScrolledPanelTop(top, notches, 129);
      if (top > 0 || top < -modLrc::RowHeight * lrc.LrcCount) __builtin_trap();
      const auto [first, last] = lrc.WholeRows(top, 129, lrc.LrcCount + 1);
      if (first < 0 || last >= lrc.LrcCount + 1) __builtin_trap();
    }
    return 0;
  }
  const float end = lrc.LrcLines[size_t(lrc.LrcCount)].StartTime;
  for (double pos : {-1.0, 0.0, 0.5, 3.0, 61.0, 2.0, double(end), double(end) + 1, 1e12}) {
    auto frame = lrc.ShowLrcAt(pos, 300, 200, [](const QString& t) { return 7.0 * double(t.size()); });
    if (frame && (frame->current < 0 || frame->current > lrc.LrcCount)) __builtin_trap();
  }
  for (std::size_t i = 1; i < std::size_t(lrc.LrcCount); ++i)
    if (lrc.LrcLines[i].StartTime < lrc.LrcLines[i - 1].StartTime) __builtin_trap();
  lrc.LayoutLrc(300, 200);
  return 0;
}
