// The start-up program of sonvale-cli: answers --help, --version and a missing command itself,
// and loads the commands (with the player's code and its libraries) only for a command that runs.

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "../CliUsage.h"

namespace {

void PrintHelp(FILE* out) {
  std::fprintf(out, "usage: sonvale-cli COMMAND [ARGS...]\n       sonvale-cli --version\n\ncommands:\n");
  for (const CliUsage& u : kCliUsage) std::fprintf(out, "  %s %s\n", u.name, u.usage);
}

std::string ExecutableFolder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  path[n] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash ? std::string(path, size_t(slash - path)) : std::string(".");
}

// The module stays loaded until the process ends: its code runs to the very exit.
void* LoadCommands(const char* module) {
  const std::string dir = ExecutableFolder();
  for (const std::string& candidate : {dir + "/" + module, dir + "/../lib/sonvale/" + module}) {
    if (void* h = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::puts("sonvale-cli " SV_VERSION);
    return 0;
  }
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintHelp(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  void* commands = LoadCommands(CliModuleOf(argv[1]));
  if (!commands) {
    std::fprintf(stderr, "sonvale-cli: cannot load its commands: %s\n", ::dlerror());
    return 1;
  }
  using Run = int (*)(int, char**);
  auto run = reinterpret_cast<Run>(::dlsym(commands, "sonvale_cli_run"));
  if (!run) {
    std::fprintf(stderr, "sonvale-cli: its commands module is not its own\n");
    return 1;
  }
  return run(argc, argv);
}
