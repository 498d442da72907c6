/*
 * Gathers the cost rules for strong documents: new costs come from the host, weak ones are swapped
 * only in the header a save writes, and PercentOfDefaultWork and DerivationMs measure costs
 * against the defaults and this machine's clock.
 */
#include "kvl/strong_costs.h"

#include <array>

#include "core/cost_fit.h"
#include "kvl/commands.h"

namespace kvl::cli {
namespace {

std::uint64_t Work(const crypto::Argon2Costs& costs) {
  // The multiply is done in 64 bits, so a large memory times passes does not wrap.
  return std::uint64_t{costs.memoryKiB} * costs.passes;
}

}  // namespace

crypto::Argon2Costs NewStrongCosts(Host& host) {
  return host.FittedStrongCosts();
}

std::uint64_t PercentOfDefaultWork(const crypto::Argon2Costs& costs) {
  // Integer division rounds down: half the default memory at the default passes gives 50.
  return 100 * Work(costs) / Work(kDefaultStrongCosts);
}

DocumentHeader HeaderToSave(const DocumentHeader& read, Host& host) {
  DocumentHeader header = read;
  if (header.Format == DocumentFormat::kStrong && StrongCostsWeak(header.StrongCosts)) {
    header.StrongCosts = NewStrongCosts(host);
  }
  return header;
}

std::optional<std::int64_t> DerivationMs(Host& host, const crypto::Argon2Costs& costs) {
  const std::array<std::uint8_t, 8> password = {'p', 'a', 's', 's', 'w', 'o', 'r', 'd'};
  const std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, 32> tag{};
  const std::int64_t start = host.SteadyMs();
  const crypto::Argon2Result result =
      crypto::Argon2(crypto::Argon2Type::kId, costs, password, salt, {}, {}, tag);
  const std::int64_t end = host.SteadyMs();
  if (result != crypto::Argon2Result::kOk) return std::nullopt;
  return end - start;
}

}  // namespace kvl::cli
