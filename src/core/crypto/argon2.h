// Argon2 (RFC 9106, version 0x13): the memory-hard derivation of a strong document's key from
// its master password. Written here because the Windows system cryptography has no such function;
// the tests hold it to the RFC's vectors and to an independent implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace kvl::crypto {

enum class Argon2Type : std::uint32_t { kD = 0, kI = 1, kId = 2 };

struct Argon2Costs {
  std::uint32_t passes = 0;     // t, at least 1
  std::uint32_t memoryKiB = 0;  // m, at least 8 per lane
  std::uint32_t lanes = 0;      // p, 1 to 2^24 - 1; computed one after another here

  bool operator==(const Argon2Costs&) const = default;
};

enum class Argon2Result { kOk, kBadParameters, kOutOfMemory };

// Writes tag.size() bytes (at least 4) of the hash of password under salt, secret key and
// associated data. Memory is taken for the run and wiped before it goes back.
Argon2Result Argon2(Argon2Type type, const Argon2Costs& costs,
                    std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                    std::span<const std::uint8_t> secret, std::span<const std::uint8_t> associated,
                    std::span<std::uint8_t> tag);

}  // namespace kvl::crypto
