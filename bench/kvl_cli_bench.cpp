// The kvl program at scale: export (JSON and CSV), list and add on a 100,000-item document, each
// run as its own process as a script runs it, against the core's open of the same document in
// this process; and the core's open of 100,000 items against 10,000. Prints the median time of
// each and the peak memory of each kvl run, then the goal lines. Not a test: the figures depend
// on the machine.
//
//   kvl_cli_bench [ROUNDS]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "bench_items.h"
#include "core/pass_list.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kPassword = "a reasonably long master password";
constexpr double kExportTimeGoal = 2.5;    // times the core's open
constexpr double kExportMemoryGoal = 3.0;  // times the file's size
constexpr double kOpenRatioGoal = 12.0;    // open(100,000) / open(10,000)

struct Run {
  double seconds = 0;
  long peakKb = 0;
};

// Runs kvl with input on standard input and its output thrown away; the time and the peak
// resident memory of the child.
Run RunKvl(const std::vector<std::string>& args, const fs::path& input) {
  const Clock::time_point start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(in, 0);
    ::dup2(out, 1);
    std::vector<char*> argv{const_cast<char*>(KVL_PROGRAM)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(KVL_PROGRAM, argv.data());
    ::_exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  run.peakKb = usage.ru_maxrss;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "kvl %s failed\n", args[0].c_str());
    std::exit(1);
  }
  return run;
}

// The median of rounds runs of f (which gives its own run figures).
Run Median(int rounds, const std::function<Run(int)>& f) {
  std::vector<Run> runs;
  for (int i = 0; i < rounds; ++i) runs.push_back(f(i));
  std::sort(runs.begin(), runs.end(),
            [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  Run median = runs[runs.size() / 2];
  for (const Run& r : runs) median.peakKb = std::max(median.peakKb, r.peakKb);
  return median;
}

void WriteDocument(const fs::path& path, int items) {
  kvl::TPassList list;
  list.MasterPassword = kPassword;
  list.UserName = "Ada Writer";
  list.PassHint = "the usual one";
  list.NeedCheck = true;
  std::mt19937 rng(static_cast<unsigned>(items));
  std::vector<kvl::TPassItem> made;
  for (int i = 0; i < items; ++i) made.push_back(kvl::bench::RandomItem(rng));
  list.AddItems(std::move(made));
  if (list.SaveFile(path.string()) != 0) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

Run CoreOpen(const fs::path& path) {
  kvl::TPassList list;
  list.MasterPassword = kPassword;
  const Clock::time_point start = Clock::now();
  if (list.OpenFile(path.string()) != kvl::kOpenOk) std::exit(1);
  return {std::chrono::duration<double>(Clock::now() - start).count(), 0};
}

void Print(const char* what, const Run& run) {
  std::printf("%-34s %9.1f ms", what, run.seconds * 1000);
  if (run.peakKb > 0) std::printf("   peak %7.1f MB", static_cast<double>(run.peakKb) / 1024);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path dir = fs::temp_directory_path() / ("kvl_cli_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const fs::path big = dir / "big.kvl", small = dir / "small.kvl", input = dir / "input";
  WriteDocument(big, 100000);
  WriteDocument(small, 10000);
  std::ofstream(input) << kPassword << "\nitem password\n";
  const double fileMb = static_cast<double>(fs::file_size(big)) / (1024 * 1024);
  std::printf("100,000 items: %.1f MB file, %d rounds, median times\n", fileMb, rounds);

  const Run open = Median(rounds, [&](int) { return CoreOpen(big); });
  const Run openSmall = Median(rounds, [&](int) { return CoreOpen(small); });
  const Run json = Median(rounds, [&](int) { return RunKvl({"export", big.string()}, input); });
  const Run csv = Median(rounds, [&](int) {
    return RunKvl({"export", big.string(), "--format", "csv"}, input);
  });
  const Run list = Median(rounds, [&](int) { return RunKvl({"list", big.string()}, input); });
  const Run add = Median(rounds, [&](int i) {
    return RunKvl({"add", big.string(), "Bench item " + std::to_string(i)}, input);
  });
  Print("core open, 100,000 items", open);
  Print("core open, 10,000 items", openSmall);
  Print("kvl export (JSON)", json);
  Print("kvl export --format csv", csv);
  Print("kvl list", list);
  Print("kvl add (open, add, safe save)", add);

  const double exportRatio = json.seconds / open.seconds;
  const double memoryRatio = static_cast<double>(json.peakKb) / 1024 / fileMb;
  const double openRatio = open.seconds / openSmall.seconds;
  std::printf("goal: export / core open = %.2f (at most %.1f): %s\n", exportRatio, kExportTimeGoal,
              exportRatio <= kExportTimeGoal ? "met" : "NOT met");
  std::printf("goal: export peak memory / file size = %.2f (at most %.1f): %s\n", memoryRatio,
              kExportMemoryGoal, memoryRatio <= kExportMemoryGoal ? "met" : "NOT met");
  std::printf("goal: open(100,000) / open(10,000) = %.1f (at most %.0f): %s\n", openRatio,
              kOpenRatioGoal, openRatio <= kOpenRatioGoal ? "met" : "NOT met");
  fs::remove_all(dir);
  return 0;
}
