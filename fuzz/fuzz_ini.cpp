// Profile-file reader on raw bytes: parse, look up, change one value and parse the result again.
#include <cstddef>
#include <cstdint>

#include "platform/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  IniFile ini = IniFile::Parse(bytes);
  ini.Value("Setting", "SavedVolume");
  ini.Value("playlist", "File1");
  ini.SetValue("Setting", "LoopIndex", "3");
  IniFile again = IniFile::Parse(ini.Serialize());
  if (again.Value("Setting", "LoopIndex") != "3") __builtin_trap();
  return 0;
}
