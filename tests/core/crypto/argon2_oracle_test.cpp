// Our Argon2 against the independent implementation Debian packages (libargon2), on thousands of
// random small inputs: every type, odd memory sizes, several lanes, long tags. Several lanes are
// computed both on the calling thread alone and on a thread each.
#include <argon2.h>
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/crypto/argon2.h"

namespace kvl::crypto {
namespace {

std::vector<std::uint8_t> RandomBytes(std::mt19937& rng, std::size_t minSize, std::size_t maxSize) {
  std::vector<std::uint8_t> bytes(
      std::uniform_int_distribution<std::size_t>(minSize, maxSize)(rng));
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

TEST(Argon2Oracle, AgreesWithLibargon2OnRandomInputs) {
  std::mt19937 rng(20261215);
  for (int n = 0; n < 3000; ++n) {
    auto password = RandomBytes(rng, 0, 80);
    auto salt = RandomBytes(rng, 8, 40);
    auto secret = RandomBytes(rng, 0, 32);
    auto associated = RandomBytes(rng, 0, 24);
    const auto type = static_cast<Argon2Type>(rng() % 3);
    Argon2Costs costs;
    costs.lanes = 1 + rng() % 4;
    costs.memoryKiB = 8 * costs.lanes + rng() % 200;
    costs.passes = 1 + rng() % 3;
    if (n % 100 == 0) {
      // Segments longer than 128 blocks, where data-independent addressing makes a new address
      // block: the default costs need it on every open.
      costs.lanes = 1 + rng() % 4;
      costs.memoryKiB = 1100 * costs.lanes + rng() % 2000;
      costs.passes = 1 + rng() % 2;
    }
    std::vector<std::uint8_t> ours(4 + rng() % 150);
    std::vector<std::uint8_t> theirs(ours.size());
    std::vector<std::uint8_t> oursParallel(ours.size());

    ASSERT_EQ(Argon2(type, costs, password, salt, secret, associated, ours, {1, {}}),
              Argon2Result::kOk);
    if (costs.lanes > 1) {
      ASSERT_EQ(
          Argon2(type, costs, password, salt, secret, associated, oursParallel, {costs.lanes, {}}),
          Argon2Result::kOk);
      ASSERT_EQ(oursParallel, ours) << "case " << n << ": " << costs.lanes << " threads";
    }

    argon2_context ctx{};
    ctx.out = theirs.data();
    ctx.outlen = static_cast<std::uint32_t>(theirs.size());
    ctx.pwd = password.data();
    ctx.pwdlen = static_cast<std::uint32_t>(password.size());
    ctx.salt = salt.data();
    ctx.saltlen = static_cast<std::uint32_t>(salt.size());
    ctx.secret = secret.empty() ? nullptr : secret.data();
    ctx.secretlen = static_cast<std::uint32_t>(secret.size());
    ctx.ad = associated.empty() ? nullptr : associated.data();
    ctx.adlen = static_cast<std::uint32_t>(associated.size());
    ctx.t_cost = costs.passes;
    ctx.m_cost = costs.memoryKiB;
    ctx.lanes = costs.lanes;
    ctx.threads = 1;
    ctx.version = ARGON2_VERSION_13;
    ctx.flags = ARGON2_DEFAULT_FLAGS;
    ASSERT_EQ(argon2_ctx(&ctx, static_cast<argon2_type>(type)), ARGON2_OK);
    ASSERT_EQ(ours, theirs) << "case " << n << " type " << static_cast<int>(type) << " t "
                            << costs.passes << " m " << costs.memoryKiB << " p " << costs.lanes
                            << " tag " << ours.size();
  }
}

}  // namespace
}  // namespace kvl::crypto
