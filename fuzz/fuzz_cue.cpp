// CUE sheets: tokenising, the working records and the track placement, with a stand-in for the
// audio library so that no file is opened.
#include <cstdint>
#include <cstdlib>

#include "storage/ModCueSheet.h"
#include "storage/ModTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const auto records = ModCueSheet::ReadWorkingRecords(ModTextFile::SplitTextLines(bytes), "/cd/sheet.cue");
  const auto open = [](const QString& path) {
    ModCueSheet::StreamInfo s;
    s.opened = !path.isEmpty() && path.size() % 2 == 0;
    s.lengthBytes = qint64(path.size()) * 1000003;
    s.fileSize = 12345;
    return s;
  };
  for (const ItemPtr& t : ModCueSheet::BuildTracks(records, open, {})) {
    if (t->File.isEmpty() || !t->Cue) std::abort();
    // No position or length is ever negative, whatever the sheet says.
    if (t->Time < 0 || t->FileSize < 0 || t->Offset < 0 || t->Length < 0) std::abort();
  }
  return 0;
}
