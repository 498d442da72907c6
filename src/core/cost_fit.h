// The key derivation costs a new strong document gets on this machine: as much memory as makes
// one open take about half a second here, never less than the defaults and never beyond what a
// reader accepts. Measured once on a small derivation and scaled, so that the measure itself
// costs a fraction of an open.
#pragma once

#include <cstdint>
#include <functional>

#include "core/crypto/argon2.h"

namespace kvl {

// Fitted costs and the open time they are predicted to take on the machine measured.
struct CostFit {
  crypto::Argon2Costs costs;
  double seconds = 0;  // 0 when the machine could not be measured (the costs are the defaults)
};

// The open time fitted to.
inline constexpr double kFitOpenSeconds = 0.5;
// Lanes beyond the cores cost an attacker nothing more; beyond this few machines that open the
// document would have the cores to run them side by side.
inline constexpr std::uint32_t kMaxFitLanes = 4;
// The derivation measured, at the passes and lanes fitted: a quarter of the default memory. Time
// per KiB grows with the memory as caches cover less of it; at 16 MiB an open of 256 MiB was
// predicted a third too short on the machine we measured, at 32 MiB about a fifth.
inline constexpr std::uint32_t kFitProbeMemoryKiB = 32 * 1024;

// The seconds one Argon2id derivation at the given costs takes, or a negative number when it
// failed.
using DerivationTimer = std::function<double(const crypto::Argon2Costs&)>;

// Fits the costs for a machine of that many cores whose derivations timeDerivation times: the
// default passes, one lane a core (at least the default lanes, at most kMaxFitLanes), and the
// memory, a whole number of MiB, for kFitOpenSeconds, between the default and the caps.
CostFit FitStrongCosts(const DerivationTimer& timeDerivation, unsigned cores);

// The same for this machine: its cores, and real derivations timed with a steady clock.
CostFit FitStrongCosts();

// FitStrongCosts() measured at the first call of a run and kept: the machine does not change
// while a program runs, and each measure costs a fraction of an open.
crypto::Argon2Costs MachineStrongCosts();

// True when costs are far below today's defaults (memory x passes under half the defaults'): a
// document read with them is re-keyed with fitted costs at its next save, and shown as weak.
bool StrongCostsWeak(const crypto::Argon2Costs& costs);

// True when costs ask less work (memory x passes) than today's defaults: the document shows it,
// and a save that makes it strong again (Save as strong, kvl convert --to strong) fits them anew.
bool StrongCostsBelowDefaults(const crypto::Argon2Costs& costs);

}  // namespace kvl
