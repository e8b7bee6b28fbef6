// Lyrics in tags on raw bytes: the first byte picks the file type TagLib is told, the rest is the
// file; every lyrics text found goes through the lyrics loader and a karaoke walk of its lines.
#include <cstddef>
#include <cstdint>

#include "NamedStream.h"
#include "info/LrcState.h"
#include "info/TagLyrics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  static const char* const kNames[] = {"a.mp3", "a.ogg", "a.flac", "a.ape", "a.m4a", "a.wv", "a.mpc"};
  const char* name = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
  NamedStream stream(TagLib::ByteVector(reinterpret_cast<const char*>(data) + 1, unsigned(size - 1)), name);
  modLrc::LrcState lrc;
  lrc.KaraOK = 1;
  for (const TagLyrics::Candidate& c : TagLyrics::Read(stream)) {
    if (!lrc.LoadLrcLines(c.lines)) continue;
    for (double pos : {0.0, 1.0, 2.5, 1e9})
      lrc.ShowLrcAt(pos, 300, 200, [](const QString& t) { return 7.0 * double(t.size()); });
  }
  return 0;
}
