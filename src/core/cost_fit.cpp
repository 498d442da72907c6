#include "core/cost_fit.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <thread>

#include "core/pass_list.h"
#include "core/strong_format.h"

namespace kvl {
namespace {

constexpr std::uint32_t kMiB = 1024;
// The shortest of a few measures: the others met a busy machine.
constexpr int kProbeRuns = 2;

std::uint64_t Work(const crypto::Argon2Costs& costs) {
  return std::uint64_t{costs.memoryKiB} * costs.passes;
}

double TimeDerivation(const crypto::Argon2Costs& costs) {
  // What is derived does not matter, only how long it takes: the size of a document's key and
  // password check.
  static constexpr std::array<std::uint8_t, 16> kPassword{};
  static constexpr std::array<std::uint8_t, 16> kSalt{};
  std::array<std::uint8_t, 48> tag{};
  const auto start = std::chrono::steady_clock::now();
  const auto result = crypto::Argon2(crypto::Argon2Type::kId, costs, kPassword, kSalt, {}, {}, tag);
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  return result == crypto::Argon2Result::kOk ? elapsed.count() : -1;
}

}  // namespace

CostFit FitStrongCosts(const DerivationTimer& timeDerivation, unsigned cores) {
  crypto::Argon2Costs costs = kDefaultStrongCosts;
  costs.lanes = std::clamp<std::uint32_t>(cores, kDefaultStrongCosts.lanes, kMaxFitLanes);
  crypto::Argon2Costs probe = costs;
  probe.memoryKiB = kFitProbeMemoryKiB;
  double probeSeconds = -1;
  for (int run = 0; run < kProbeRuns; ++run) {
    const double seconds = timeDerivation(probe);
    if (!(seconds > 0) || !std::isfinite(seconds)) return {kDefaultStrongCosts, 0};
    probeSeconds = run == 0 ? seconds : std::min(probeSeconds, seconds);
  }
  // An open takes time in proportion to the memory, at the same passes and lanes.
  const double secondsPerKiB = probeSeconds / probe.memoryKiB;
  const std::uint32_t mostKiB =
      std::min<std::uint32_t>(kMaxStrongMemoryKiB, kMaxStrongWork / costs.passes) / kMiB * kMiB;
  const double wanted = std::round(kFitOpenSeconds / secondsPerKiB / kMiB) * kMiB;
  costs.memoryKiB = wanted >= mostKiB ? mostKiB
                                      : std::max(kDefaultStrongCosts.memoryKiB,
                                                 static_cast<std::uint32_t>(wanted));
  return {costs, secondsPerKiB * costs.memoryKiB};
}

CostFit FitStrongCosts() {
  return FitStrongCosts(TimeDerivation, std::thread::hardware_concurrency());
}

crypto::Argon2Costs MachineStrongCosts() {
  static const crypto::Argon2Costs costs = FitStrongCosts().costs;
  return costs;
}

bool StrongCostsWeak(const crypto::Argon2Costs& costs) {
  return 2 * Work(costs) < Work(kDefaultStrongCosts);
}

bool StrongCostsBelowDefaults(const crypto::Argon2Costs& costs) {
  return Work(costs) < Work(kDefaultStrongCosts);
}

}  // namespace kvl
