#pragma once
// Every command of sonvale-cli with its arguments as --help shows them, and the module that holds
// it. The start-up program prints this without loading a module, and loads only the module of
// the command that runs; each command registers itself there under its name.

#include <cstring>

// The commands that draw need the graphics libraries, which the others do without.
inline constexpr const char* kCliCommandsModule = "sonvale-cli-commands.so";
inline constexpr const char* kCliPicturesModule = "sonvale-cli-pictures.so";

struct CliUsage {
  const char* name;  // "probe", or "db dump" for a two-word command
  const char* usage;
  const char* module = kCliCommandsModule;
};

// In the order --help lists them (by name).
inline constexpr CliUsage kCliUsage[] = {
    {"add", "[--picked] [--plugins DIR] PATH..."},
    {"art", "SONG [--png OUT] [--size W H]", kCliPicturesModule},
    {"db dump", "DATABASE [--keep-missing]"},
    {"db write", "JSON DATABASE"},
    {"export", "SOURCE OUT [--playlist N]"},
    {"loudness", "FILE..."},
    {"lrc", "FILE [--at S...]"},
    {"probe", "FILE..."},
    {"render", "FILE OUT.wav [--eq E] [--volume V] [--from BYTE] [--to BYTE] [--replaygain off|track|album]"},
    {"scan", "FOLDER [PATTERN] [--flat]"},
    {"search", "SOURCE TEXT [--playlist N]"},
    {"tag", "FILE --set KEY=VALUE..."},
    {"tags", "FILE..."},
};

// The module of the command a command line starts with: the first word names it (a two-word
// command shares its module with every command of that first word). An unknown one goes to the
// commands module, which reports it.
inline const char* CliModuleOf(const char* firstWord) {
  for (const CliUsage& u : kCliUsage) {
    const size_t n = std::strlen(firstWord);
    if (std::strncmp(u.name, firstWord, n) == 0 && (u.name[n] == '\0' || u.name[n] == ' ')) return u.module;
  }
  return kCliCommandsModule;
}

inline const char* CliUsageOf(const char* name) {
  for (const CliUsage& u : kCliUsage)
    if (std::strcmp(u.name, name) == 0) return u.usage;
  return "";
}
