// M3U/PLS text: encoding detection, line splitting and the line rules.
#include <cstdint>

#include "storage/ModPlaylistImport.h"
#include "storage/ModTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  // No folder test: a line naming "/" would otherwise search the whole machine.
  const auto noFolder = [](const QString&) { return false; };
  for (const QString& line : ModTextFile::SplitTextLines(bytes))
    (void)ModPlaylistImport::ClassifyLine(line, QStringLiteral("/lists/"), noFolder);
  return 0;
}
