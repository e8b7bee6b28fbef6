// Starts of sonvale-cli as a script sees them: --help, which loads none of the player's code, and
// tags over one file and over ten (the start shared by the ten).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace {

std::string BinFolder() {
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  path[n > 0 ? n : 0] = '\0';
  const char* slash = std::strrchr(path, '/');
  return slash ? std::string(path, size_t(slash - path)) : std::string(".");
}

// Runs sonvale-cli with `args`, its output thrown away; its exit code.
int Run(const std::vector<std::string>& args) {
  static const std::string cli = BinFolder() + "/sonvale-cli";
  std::vector<char*> argv{const_cast<char*>(cli.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t io;
  posix_spawn_file_actions_init(&io);
  posix_spawn_file_actions_addopen(&io, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&io, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, cli.c_str(), &io, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&io);
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_CliHelp(benchmark::State& state) {
  for (auto _ : state)
    if (Run({"--help"}) != 0) state.SkipWithError("--help failed");
}
BENCHMARK(BM_CliHelp)->Unit(benchmark::kMillisecond)->UseRealTime();

// What --help costs at least: a process that does nothing.
void BM_CliHelpBaseline_True(benchmark::State& state) {
  for (auto _ : state) {
    pid_t pid = 0;
    char arg0[] = "/bin/true";
    char* argv[] = {arg0, nullptr};
    posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv, environ);
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
}
BENCHMARK(BM_CliHelpBaseline_True)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CliTags(benchmark::State& state) {
  std::vector<std::string> args{"tags"};
  for (int i = 0; i < state.range(0); ++i) args.push_back(SV_TEST_DATA "/info/v23.mp3");
  for (auto _ : state)
    if (Run(args) != 0) state.SkipWithError("tags failed");
  state.counters["per_file"] = benchmark::Counter(
      double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CliTags)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
