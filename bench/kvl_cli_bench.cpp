// The kvl program at scale: export (JSON and CSV), list and add on a 100,000-item document, check
// on a 10,000-item one (long enough to want its progress line), info on a strong document at the
// default costs (one key derivation), each
// run as its own process as a script runs it, against the core's open of the same document in
// this process (warm, as the core benchmark measures it) and in a fresh process of its own (cold,
// as kvl meets it); and the core's open of 100,000 items against 10,000. Prints the median time
// of each and the peak memory of each run, then the goal lines. Not a test: the figures depend
// on the machine.
//
//   kvl_cli_bench [ROUNDS]
//
// Each measured process is started by a fresh copy of this program (--measure): a child forked
// straight from this large process would count this process's memory in its own peak.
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
#include <optional>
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
constexpr double kAddSpeedGoal = 50.0;     // times faster than the peer tool's add

struct Run {
  double seconds = 0;
  long peakKb = 0;
};

std::string self;  // this program

// Starts program with args, standard input from input, standard output thrown away and standard
// error to errorTo when given; waits for it. False when it did not run to exit code 0.
bool Spawn(const std::string& program, const std::vector<std::string>& args, const fs::path& input,
           const fs::path& errorTo, rusage& usage) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(::open(input.c_str(), O_RDONLY), 0);
    ::dup2(::open("/dev/null", O_WRONLY), 1);
    if (!errorTo.empty()) ::dup2(::open(errorTo.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  return ::wait4(pid, &status, 0, &usage) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In the measuring copy: runs what args name (kvl and its arguments, or --open FILE for the
// core's open in a process of its own) and writes its time and peak memory to standard error.
int Measure(const fs::path& report, const std::vector<std::string>& args,
            const std::string& kvlPassword) {
  int status = 0;
  rusage usage{};
  Run run;
  const Clock::time_point start = Clock::now();
  if (args[0] == "--open") {
    int pipe[2];
    if (::pipe(pipe) != 0) return 1;
    const pid_t pid = ::fork();
    if (pid == 0) {
      kvl::TPassList list;
      list.MasterPassword = kvlPassword;
      const Clock::time_point opened = Clock::now();
      if (list.OpenFile(args[1]) != kvl::kOpenOk) ::_exit(1);
      const double seconds = std::chrono::duration<double>(Clock::now() - opened).count();
      ::_exit(::write(pipe[1], &seconds, sizeof seconds) == sizeof seconds ? 0 : 1);
    }
    ::close(pipe[1]);
    if (::read(pipe[0], &run.seconds, sizeof run.seconds) != sizeof run.seconds) return 1;
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status)) return 1;
  } else if (args[0] == "--program") {
    if (!Spawn(args[1], {args.begin() + 2, args.end()}, "/dev/stdin", "/dev/null", usage)) {
      return 1;
    }
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  } else {
    if (!Spawn(KVL_PROGRAM, args, "/dev/stdin", "/dev/null", usage)) return 1;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  }
  run.peakKb = usage.ru_maxrss;
  std::ofstream(report) << std::fixed << run.seconds << " " << run.peakKb << "\n";
  return 0;
}

// Runs args through a measuring copy of this program, input on standard input; the time and the
// peak resident memory of the measured process.
std::optional<Run> RunMeasured(const std::vector<std::string>& args, const fs::path& input) {
  const fs::path report =
      fs::temp_directory_path() / ("kvl_cli_bench_report_" + std::to_string(::getpid()));
  std::vector<std::string> all{"--measure", report.string()};
  all.insert(all.end(), args.begin(), args.end());
  rusage usage{};
  Run run;
  const bool ran = Spawn(self, all, input, {}, usage);
  std::ifstream in(report);
  const bool read = ran && static_cast<bool>(in >> run.seconds >> run.peakKb);
  fs::remove(report);
  if (!read) return std::nullopt;
  return run;
}

fs::path workFolder;  // removed on every way out

// A run of kvl (or of the core's open) that must succeed for the figures to mean anything.
Run MeasuredKvl(const std::vector<std::string>& args, const fs::path& input) {
  if (const std::optional<Run> run = RunMeasured(args, input)) return *run;
  std::fprintf(stderr, "%s failed\n", args[0].c_str());
  fs::remove_all(workFolder);
  std::exit(1);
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

std::vector<kvl::TPassItem> MakeItems(int items) {
  std::mt19937 rng(static_cast<unsigned>(items));
  std::vector<kvl::TPassItem> made;
  for (int i = 0; i < items; ++i) made.push_back(kvl::bench::RandomItem(rng));
  return made;
}

void WriteDocument(const fs::path& path, int items,
                   kvl::DocumentFormat format = kvl::DocumentFormat::kClassic) {
  kvl::TPassList list;
  list.Format = format;
  list.MasterPassword = kPassword;
  list.UserName = "Ada Writer";
  list.PassHint = "the usual one";
  list.NeedCheck = true;
  std::vector<kvl::TPassItem> made = MakeItems(items);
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

// The command-line tool of a well-known open-source password manager, when it is installed:
// the reference the goal for add is set against.
constexpr const char* kPeerTool = "keepassxc-cli";

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  for (std::size_t at = 0; at <= dirs.size();) {
    const std::size_t end = std::min(dirs.find(':', at), dirs.size());
    const fs::path candidate = fs::path(dirs.substr(at, end - at)) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    at = end + 1;
  }
  return {};
}

std::string XmlText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The peer tool's database of the same items, made through its XML import.
bool WritePeerDatabase(const std::string& tool, const fs::path& path, int items) {
  const fs::path xml = path.string() + ".xml", input = path.string() + ".input";
  {
    std::ofstream out(xml);
    out << "<?xml version=\"1.0\" encoding=\"utf-8\" standalone=\"yes\"?>\n<KeePassFile><Meta>"
           "</Meta><Root><Group><Name>Root</Name>";
    for (const kvl::TPassItem& item : MakeItems(items)) {
      out << "<Entry>";
      for (auto [key, value] : {std::pair{"Title", &item.Title},
                                {"UserName", &item.User},
                                {"Password", &item.Password},
                                {"Notes", &item.Comment}}) {
        out << "<String><Key>" << key << "</Key><Value>" << XmlText(*value) << "</Value></String>";
      }
      out << "</Entry>";
    }
    out << "</Group></Root></KeePassFile>\n";
  }
  std::ofstream(input) << kPassword << "\n" << kPassword << "\n";
  rusage usage{};
  return Spawn(tool, {"import", "-q", "-p", xml.string(), path.string()}, input, "/dev/null",
               usage);
}

void Print(const char* what, const Run& run) {
  std::printf("%-34s %9.1f ms", what, run.seconds * 1000);
  if (run.peakKb > 0) std::printf("   peak %7.1f MB", static_cast<double>(run.peakKb) / 1024);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  self = fs::read_symlink("/proc/self/exe").string();
  if (argc > 3 && std::string(argv[1]) == "--measure") {
    return Measure(argv[2], {argv + 3, argv + argc}, kPassword);
  }
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const fs::path dir = fs::temp_directory_path() / ("kvl_cli_bench_" + std::to_string(::getpid()));
  workFolder = dir;
  fs::create_directories(dir);
  const fs::path big = dir / "big.kvl", small = dir / "small.kvl", input = dir / "input";
  WriteDocument(big, 100000);
  WriteDocument(small, 10000);
  const fs::path strong = dir / "strong.kvl";
  WriteDocument(strong, 10, kvl::DocumentFormat::kStrong);
  std::ofstream(input) << kPassword << "\nitem password\n";
  const double fileMb = static_cast<double>(fs::file_size(big)) / (1024 * 1024);
  std::printf("100,000 items: %.1f MB file, %d rounds, median times\n", fileMb, rounds);

  const Run open = Median(rounds, [&](int) { return CoreOpen(big); });
  const Run openSmall = Median(rounds, [&](int) { return CoreOpen(small); });
  const Run openCold = Median(rounds, [&](int) { return MeasuredKvl({"--open", big}, input); });
  const Run openColdSmall = Median(rounds, [&](int) {
    return MeasuredKvl({"--open", small}, input);
  });
  const Run json = Median(rounds, [&](int) {
    return MeasuredKvl({"export", big.string()}, input);
  });
  const Run csv = Median(rounds, [&](int) {
    return MeasuredKvl({"export", big.string(), "--format", "csv"}, input);
  });
  const Run list = Median(rounds, [&](int) { return MeasuredKvl({"list", big.string()}, input); });
  const Run add = Median(rounds, [&](int i) {
    return MeasuredKvl({"add", big.string(), "Bench item " + std::to_string(i)}, input);
  });
  const Run check = Median(rounds, [&](int) {
    return MeasuredKvl({"check", small.string()}, input);
  });
  const Run info = Median(rounds, [&](int) {
    return MeasuredKvl({"info", strong.string()}, input);
  });
  // The peer tool takes many seconds a run: one round each.
  const std::string peer = FindOnPath(kPeerTool);
  const fs::path peerDb = dir / "big.kdbx";
  std::optional<Run> peerAdd, peerExport, peerList;
  // A failed run of the peer tool only leaves its figures out.
  if (!peer.empty() && WritePeerDatabase(peer, peerDb, 100000)) {
    peerAdd = RunMeasured(
        {"--program", peer, "add", "-q", "-p", peerDb.string(), "Bench item", "-u", "someone"},
        input);
    peerExport =
        RunMeasured({"--program", peer, "export", "-q", "-f", "csv", peerDb.string()}, input);
    peerList = RunMeasured({"--program", peer, "ls", "-q", peerDb.string()}, input);
  }

  Print("core open, 100,000 items", open);
  Print("core open, 10,000 items", openSmall);
  Print("core open, 100,000, own process", openCold);
  Print("core open, 10,000, own process", openColdSmall);
  Print("kvl export (JSON)", json);
  Print("kvl export --format csv", csv);
  Print("kvl list", list);
  Print("kvl add (open, add, safe save)", add);
  Print("kvl check, 10,000 items", check);
  Print("kvl info, strong (one derivation)", info);

  const double exportRatio = json.seconds / open.seconds;
  const double exportColdRatio = json.seconds / openCold.seconds;
  const double memoryRatio = static_cast<double>(std::max(json.peakKb, csv.peakKb)) / 1024 / fileMb;
  const double openRatio = open.seconds / openSmall.seconds;
  std::printf("goal: export / core open = %.2f (at most %.1f): %s\n", exportRatio, kExportTimeGoal,
              exportRatio <= kExportTimeGoal ? "met" : "NOT met");
  std::printf("      export / core open in its own process = %.2f\n", exportColdRatio);
  std::printf("      open(100,000) / open(10,000), each in its own process = %.1f\n",
              openCold.seconds / openColdSmall.seconds);
  std::printf("goal: export peak memory (JSON or CSV) / file size = %.2f (at most %.1f): %s\n",
              memoryRatio, kExportMemoryGoal, memoryRatio <= kExportMemoryGoal ? "met" : "NOT met");
  std::printf("goal: open(100,000) / open(10,000) = %.1f (at most %.0f): %s\n", openRatio,
              kOpenRatioGoal, openRatio <= kOpenRatioGoal ? "met" : "NOT met");
  if (peerAdd && peerExport && peerList) {
    Print("keepassxc-cli add", *peerAdd);
    Print("keepassxc-cli export -f csv", *peerExport);
    Print("keepassxc-cli ls", *peerList);
    const double addRatio = peerAdd->seconds / add.seconds;
    std::printf("goal: keepassxc-cli add / kvl add = %.0f (at least %.0f): %s\n", addRatio,
                kAddSpeedGoal, addRatio >= kAddSpeedGoal ? "met" : "NOT met");
    std::printf("      keepassxc-cli export / kvl export --format csv = %.0f, ls / list = %.0f\n",
                peerExport->seconds / csv.seconds, peerList->seconds / list.seconds);
  } else {
    std::printf("goal: add against %s: not measured (%s is not installed)\n", kPeerTool, kPeerTool);
  }
  fs::remove_all(dir);
  return 0;
}
