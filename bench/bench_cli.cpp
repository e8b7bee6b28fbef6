// Starts of sonvale-cli as a script sees them: --help, which loads none of the player's code, tags
// over one file and over ten (the start shared by the ten), tags on one FLAC beside one MP3 (a
// plug-in's format must not cost the start of every plug-in's libraries), and tags over real-size
// songs with the bytes they read.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ProcessIo.h"
#include "RealSizeSongs.h"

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

// Arg 0: one tagged MP3; 1: one tagged FLAC, which a plug-in decodes.
void BM_CliTagsOneSong(benchmark::State& state) {
  const std::string song = state.range(0) ? SV_TEST_DATA "/info/tags.flac" : SV_TEST_DATA "/info/v23.mp3";
  for (auto _ : state)
    if (Run({"tags", song}) != 0) state.SkipWithError("tags failed");
  state.SetLabel(state.range(0) ? "flac" : "mp3");
}
BENCHMARK(BM_CliTagsOneSong)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// tags over each real-size song 8 times (80 files of 5 minutes: MP3 of each kind, FLAC, Ogg,
// Opus, M4A): the bytes read per song past what the start over one small MP3 reads, and the time
// per song with the one start shared by all.
void BM_CliTagsRealSize(benchmark::State& state) {
  static RealSizeSongs made;
  const QList<RealSizeSongs::Song>& songs = made.Songs();
  if (songs.isEmpty()) {
    state.SkipWithError("ffmpeg could not make the songs");
    return;
  }
  std::vector<std::string> args{"tags"};
  for (int round = 0; round < 8; ++round)
    for (const RealSizeSongs::Song& s : songs) args.push_back(s.path.toStdString());
  const std::vector<std::string> one{"tags", SV_TEST_DATA "/info/v23.mp3"};
  const std::uint64_t startBefore = BytesRead();
  Run(one);
  const std::uint64_t startBytes = BytesRead() - startBefore;
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    const std::uint64_t before = BytesRead();
    if (Run(args) != 0) state.SkipWithError("tags failed");
    bytes += BytesRead() - before - startBytes;
  }
  const double songsRead = double(args.size() - 1);
  state.counters["bytes_per_song"] = double(bytes) / (songsRead * double(state.iterations()));
  state.counters["per_song"] = benchmark::Counter(
      songsRead, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CliTagsRealSize)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);  // the songs are made with QProcess
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
