// The costs fitted to a machine, on fake machines whose derivations take a time given by a
// formula instead of a clock: memory x passes at a fixed speed per core, the lanes shared among
// the cores.
#include "core/cost_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/pass_list.h"
#include "core/strong_format.h"

namespace kvl {
namespace {

constexpr std::uint32_t kMiB = 1024;

struct FakeMachine {
  double workPerSecond;  // KiB x passes one core gets through in a second
  unsigned cores;
  std::uint32_t largestTimedKiB = 0;
  int timings = 0;

  double Time(const crypto::Argon2Costs& costs) {
    largestTimedKiB = std::max(largestTimedKiB, costs.memoryKiB);
    ++timings;
    const double side = std::min<double>(costs.lanes, cores);
    return static_cast<double>(costs.memoryKiB) * costs.passes / side / workPerSecond;
  }
  CostFit Fit() {
    return FitStrongCosts([this](const crypto::Argon2Costs& c) { return Time(c); }, cores);
  }
};

// The work one core gets through in a second for an open of m MiB at the default passes and lanes
// to take half a second on two cores.
double SpeedForHalfASecond(double mib) {
  return mib * kMiB * kDefaultStrongCosts.passes / 2 / kFitOpenSeconds;
}

TEST(CostFit, MemoryFitsHalfASecondBetweenTheDefaultsAndTheCaps) {
  struct Case {
    const char* what;
    double workPerSecond;
    unsigned cores;
    crypto::Argon2Costs expected;
  };
  const std::uint32_t t = kDefaultStrongCosts.passes;
  const Case cases[] = {
      {"fast machine: capped", 1e9, 2, {t, kMaxStrongMemoryKiB, 2}},
      {"slow machine: the default memory", 1e3, 2, {t, kDefaultStrongCosts.memoryKiB, 2}},
      {"just slower than the default",
       SpeedForHalfASecond(127.4),
       2,
       {t, kDefaultStrongCosts.memoryKiB, 2}},
      {"rounded down to a whole MiB", SpeedForHalfASecond(200.4), 2, {t, 200 * kMiB, 2}},
      {"rounded up to a whole MiB", SpeedForHalfASecond(200.6), 2, {t, 201 * kMiB, 2}},
      {"just under the cap", SpeedForHalfASecond(255.4), 2, {t, 255 * kMiB, 2}},
      {"one core: the default lanes", SpeedForHalfASecond(100), 1, kDefaultStrongCosts},
      {"three cores, a lane each", SpeedForHalfASecond(200) * 2 / 3, 3, {t, 200 * kMiB, 3}},
      {"sixteen cores, four lanes", SpeedForHalfASecond(200) / 2, 16, {t, 200 * kMiB, 4}},
  };
  for (const Case& c : cases) {
    FakeMachine machine{c.workPerSecond, c.cores};
    const CostFit fit = machine.Fit();
    EXPECT_EQ(fit.costs, c.expected) << c.what;
    EXPECT_TRUE(StrongCostsAllowed(fit.costs)) << c.what;
    EXPECT_FALSE(StrongCostsWeak(fit.costs)) << c.what;
    EXPECT_EQ(fit.costs.memoryKiB % kMiB, 0u) << c.what;
    EXPECT_GE(fit.costs.memoryKiB, kDefaultStrongCosts.memoryKiB) << c.what;
    // Measured on a small derivation, never on one as large as an open.
    EXPECT_LE(machine.largestTimedKiB, kFitProbeMemoryKiB) << c.what;
    // The prediction is the fake machine's own time at the costs chosen.
    EXPECT_NEAR(fit.seconds, machine.Time(fit.costs), 1e-9 * fit.seconds) << c.what;
  }
}

// Only the shortest of the probe's timings counts: a busy machine makes some longer.
TEST(CostFit, ABusyMomentDoesNotShrinkTheMemory) {
  const double seconds[] = {0.4, 0.025};  // the second is the machine's speed
  int call = 0;
  const CostFit fit =
      FitStrongCosts([&](const crypto::Argon2Costs&) { return seconds[std::min(call++, 1)]; }, 2);
  // 25 ms for the probe: over the cap in half a second; 400 ms: less than the default.
  static_assert(kFitProbeMemoryKiB * 0.5 / 0.025 > kMaxStrongMemoryKiB);
  static_assert(kFitProbeMemoryKiB * 0.5 / 0.4 < kDefaultStrongCosts.memoryKiB);
  EXPECT_EQ(fit.costs.memoryKiB, kMaxStrongMemoryKiB);
}

TEST(CostFit, AMachineThatCannotBeMeasuredGetsTheDefaults) {
  for (double failed : {-1.0, 0.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
    const CostFit fit = FitStrongCosts([&](const crypto::Argon2Costs&) { return failed; }, 4);
    EXPECT_EQ(fit.costs, kDefaultStrongCosts) << failed;
    EXPECT_EQ(fit.seconds, 0) << failed;
  }
}

// Weak: less than half the defaults' work; below the defaults: any less.
TEST(CostFit, WeakMeansLessThanHalfTheDefaultsWork) {
  const std::uint32_t half = kDefaultStrongCosts.memoryKiB / 2;
  const std::uint32_t t = kDefaultStrongCosts.passes;
  struct Case {
    crypto::Argon2Costs costs;
    bool weak;
    bool below;
  };
  const std::uint32_t m = kDefaultStrongCosts.memoryKiB;
  const Case cases[] = {
      {kDefaultStrongCosts, false, false},
      {{t, m - 1, 2}, false, true},
      {{t, m, 1}, false, false},    // lanes cost the attacker no more work
      {{t, half, 1}, false, true},  // half the work: the default of the single-lane days
      {{t, half - 1, 1}, true, true},
      {{2 * t, half / 2, 1}, false, true},  // fewer KiB for more passes
      {{1, kDefaultStrongCosts.memoryKiB, 2}, true, true},
      {{1, 8, 1}, true, true},
      {{kMaxStrongPasses, kMaxStrongMemoryKiB, kMaxStrongLanes}, false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrongCostsWeak(c.costs), c.weak)
        << c.costs.passes << " passes, " << c.costs.memoryKiB << " KiB";
    EXPECT_EQ(StrongCostsBelowDefaults(c.costs), c.below)
        << c.costs.passes << " passes, " << c.costs.memoryKiB << " KiB";
  }
}

}  // namespace
}  // namespace kvl
