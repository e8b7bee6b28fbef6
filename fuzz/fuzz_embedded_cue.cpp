// Cue sheets inside images: the FLAC blocks, Ogg pages, ID3v2 frames and APE items they are read
// from, as one file of these bytes, then the tracks of what was read.
#include <cstdint>
#include <cstdlib>

#include "audio/EmbeddedCueSheet.h"
#include "storage/ModCueSheet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString text = EmbeddedCueSheet::Read(file.size(), [&file](qint64 at, qint64 n) {
    if (at < 0 || n < 0 || at > file.size()) std::abort();  // every read within the file
    return file.mid(at, n);
  });
  const auto records = ModCueSheet::ReadWorkingRecords(text.split(QLatin1Char('\n')), "/cd/image.flac");
  const auto open = [](const QString&) {
    ModCueSheet::StreamInfo s;
    s.opened = true;
    s.lengthBytes = 176400 * 60;
    s.fileSize = 12345;
    return s;
  };
  for (const ItemPtr& t : ModCueSheet::BuildTracks(records, open, {}))
    if (t->Time < 0 || t->Offset < 0 || t->Length < 0) std::abort();
  return 0;
}
