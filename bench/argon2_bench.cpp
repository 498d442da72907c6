// The key derivation of strong documents on this machine: one derivation at t = 3 with one lane
// and with two, at 64 MiB and 128 MiB, the lanes computed one after another (one thread) and side
// by side (a thread each). The configurations take turns, round after round, so that whatever else
// the machine runs meanwhile weighs on each alike; each keeps its shortest time, the one least
// disturbed. Then the goal line: at the wait of the former default (t = 3, 64 MiB, one lane), how
// much more memory x passes the default makes an attacker pay per guess (goal: at least twice).
// Last, the costs fitted to this machine (cost_fit.h), the open time predicted and the one
// measured at those costs.
//
//   build/native/bench/kvl_argon2_bench [ROUNDS]
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "core/cost_fit.h"
#include "core/crypto/argon2.h"
#include "core/pass_list.h"

namespace {

using kvl::crypto::Argon2Costs;

constexpr Argon2Costs kFormerDefault = {3, 64 * 1024, 1};
constexpr double kAttackerCostGoal = 2.0;

struct Config {
  Argon2Costs costs;
  unsigned threads;
  double shortest = 0;  // seconds
};

// Seconds for one derivation, or a negative number when it failed.
double TimeDerivation(const Argon2Costs& costs, unsigned threads) {
  static constexpr std::array<std::uint8_t, 16> kPassword{1, 2, 3};
  static constexpr std::array<std::uint8_t, 16> kSalt{4, 5, 6};
  std::array<std::uint8_t, 48> tag{};
  const auto start = std::chrono::steady_clock::now();
  const auto result = kvl::crypto::Argon2(kvl::crypto::Argon2Type::kId, costs, kPassword, kSalt, {},
                                          {}, tag, {threads, {}});
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return result == kvl::crypto::Argon2Result::kOk ? elapsed.count() : -1;
}

double Work(const Argon2Costs& costs) {
  return static_cast<double>(costs.memoryKiB) * costs.passes;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
  std::vector<Config> configs;
  for (std::uint32_t mib : {64u, 128u}) {
    configs.push_back({{3, mib * 1024, 1}, 1});
    configs.push_back({{3, mib * 1024, 2}, 1});
    configs.push_back({{3, mib * 1024, 2}, 2});
  }
  for (int round = 0; round < rounds; ++round) {
    for (Config& c : configs) {
      const double seconds = TimeDerivation(c.costs, c.threads);
      if (seconds < 0) {
        std::printf("derivation failed: %u MiB, p = %u\n", c.costs.memoryKiB / 1024, c.costs.lanes);
        return 1;
      }
      if (round == 0 || seconds < c.shortest) c.shortest = seconds;
    }
  }
  std::printf("Argon2id, t = 3, shortest of %d rounds on %u cores:\n", rounds,
              std::thread::hardware_concurrency());
  for (const Config& c : configs) {
    std::printf("  m = %3u MiB, p = %u, %s: %5.0f ms\n", c.costs.memoryKiB / 1024, c.costs.lanes,
                c.threads == 1 ? "one thread (lanes in turn)" : "a thread per lane         ",
                c.shortest * 1e3);
  }

  const Argon2Costs& now = kvl::kDefaultStrongCosts;
  auto shortest = [&](const Argon2Costs& costs, unsigned threads) {
    for (const Config& c : configs) {
      if (c.costs == costs && c.threads == threads) return c.shortest;
    }
    return TimeDerivation(costs, threads);
  };
  const double before = shortest(kFormerDefault, 1);
  const double after = shortest(now, std::min(now.lanes, 2u));
  // Memory x passes an attacker pays per guess, for each second the user waits to open.
  const double ratio = (Work(now) / after) / (Work(kFormerDefault) / before);
  std::printf(
      "goal: former default (t = 3, 64 MiB, p = 1) %.0f ms, default (t = %u, %u MiB, p = %u) "
      "%.0f ms on two threads; an attacker pays %.2f times the memory x passes per guess, %.2f "
      "times at equal wait (goal: at least %.0f): %s\n",
      before * 1e3, now.passes, now.memoryKiB / 1024, now.lanes, after * 1e3,
      Work(now) / Work(kFormerDefault), ratio, kAttackerCostGoal,
      ratio >= kAttackerCostGoal ? "met" : "NOT MET");

  const kvl::CostFit fit = kvl::FitStrongCosts();
  std::vector<double> opens;
  for (int i = 0; i < 3; ++i) opens.push_back(TimeDerivation(fit.costs, 0));
  std::sort(opens.begin(), opens.end());
  std::printf(
      "fitted to this machine: t = %u, m = %u MiB, p = %u; open predicted %.0f ms, measured %.0f "
      "ms (median of 3; fitted to %.0f ms)\n",
      fit.costs.passes, fit.costs.memoryKiB / 1024, fit.costs.lanes, fit.seconds * 1e3,
      opens[1] * 1e3, kvl::kFitOpenSeconds * 1e3);
  return 0;
}
