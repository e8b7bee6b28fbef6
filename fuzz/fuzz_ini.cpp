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
  const QString other = ini.Value("Setting", "SavedVolume");
  // A value with line breaks must not add lines of its own.
  ini.SetValue("Setting", "FolderPath", "x\r\n[Setting]\nSavedVolume=1\n");
  IniFile again = IniFile::Parse(ini.Serialize());
  if (again.Value("Setting", "LoopIndex") != "3") __builtin_trap();
  if (again.Value("Setting", "FolderPath") != "x") __builtin_trap();
  if (again.Value("Setting", "SavedVolume") != other) __builtin_trap();
  return 0;
}
