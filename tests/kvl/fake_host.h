// A terminal and system for the kvl commands in tests: typed lines, prompts seen, and the files
// of the real file system or of a test double.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/pass_list.h"
#include "kvl/commands.h"

namespace kvl::cli {

class FakeHost final : public Host {
 public:
  bool terminal = false;
  std::deque<std::string> typed;  // lines typed at the terminal
  std::vector<std::string> prompts;
  FileSystem* files = nullptr;  // null: the system's
  RandomSource* random = nullptr;
  // With streams set, output handed over in pieces lands in streamed (and the capacity of the
  // buffer each came in, in capacities), or is refused with refuseOutput.
  bool streams = false;
  bool refuseOutput = false;
  int outputError = 0;  // what OutputError tells of a refused write
  std::string streamed;
  std::vector<std::size_t> capacities;

  // Standard error as a terminal: progress updates land in progress. The clock moves on by
  // clockStepMs at every reading, so that a test decides how much time each step takes.
  bool stderrTerminal = false;
  std::string progress;
  std::int64_t clockMs = 0;
  std::int64_t clockStepMs = 0;
  // What "fitting to this machine" gives here: measuring would make the tests slow and their
  // results depend on the machine.
  // Above the defaults, so that a test tells fitted costs from the defaults.
  crypto::Argon2Costs fittedCosts = {
      kDefaultStrongCosts.passes, kDefaultStrongCosts.memoryKiB + 1024, kDefaultStrongCosts.lanes};

  bool StdinIsTerminal() override { return terminal; }
  bool StderrIsTerminal() override { return stderrTerminal; }
  void WriteProgress(std::string_view text) override { progress += text; }
  std::int64_t SteadyMs() override { return clockMs += clockStepMs; }
  crypto::Argon2Costs FittedStrongCosts() override { return fittedCosts; }
  bool ReadHiddenLine(std::string_view prompt, std::string& line) override {
    prompts.emplace_back(prompt);
    if (typed.empty()) return false;
    line = typed.front();
    typed.pop_front();
    return true;
  }
  bool NativePath(const std::string& name, std::string& path) override {
    path = name;
    return name.find('?') == std::string::npos;
  }
  std::string ErrorText(int code) override { return "system error " + std::to_string(code); }
  int EnsureFolder(const std::string& path) override {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return error.value();
  }
  bool FlushOutput(std::string& out) override {
    if (!streams) return Host::FlushOutput(out);
    if (refuseOutput) return false;
    streamed += out;
    capacities.push_back(out.capacity());
    out.clear();
    return true;
  }
  int OutputError() override { return outputError; }
  FileSystem& Files() override { return files != nullptr ? *files : Host::Files(); }
  RandomSource& Random() override { return random != nullptr ? *random : Host::Random(); }
};

struct Result {
  int rc;
  std::string out, err;
};

// A run of kvl and what it must end with.
struct CommandCase {
  std::vector<std::string> args;
  std::string input;
  int rc;
  std::string err;
};

inline Result RunKvl(FakeHost& host, const std::vector<std::string>& args,
                     const std::string& input = "") {
  std::istringstream in(input);
  Result r{0, {}, {}};
  r.rc = kvl::cli::Run(args, host, in, r.out, r.err);
  return r;
}

}  // namespace kvl::cli
