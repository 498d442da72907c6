// Argon2 (RFC 9106, version 0x13): the memory-hard derivation of a strong document's key from
// its master password. Written here because the Windows system cryptography has no such function;
// the tests hold it to the RFC's vectors and to an independent implementation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <thread>

namespace kvl::crypto {

enum class Argon2Type : std::uint32_t { kD = 0, kI = 1, kId = 2 };

struct Argon2Costs {
  std::uint32_t passes = 0;     // t, at least 1
  std::uint32_t memoryKiB = 0;  // m, at least 8 per lane
  std::uint32_t lanes = 0;      // p, 1 to 2^24 - 1

  bool operator==(const Argon2Costs&) const = default;
};

enum class Argon2Result { kOk, kBadParameters, kOutOfMemory };

// How the lanes are spread over threads. Each slice's lanes run side by side, one thread taking
// every n-th lane, and all join before the next slice; so the user waits for about one lane
// while an attacker still pays for the memory of all. The tag is the same however they run.
struct Argon2Threads {
  // At most this many threads at once, the calling one included (it always takes a share);
  // 0: one per core. Never more than the lanes.
  unsigned max = 0;
  // Starts a helper thread; empty: std::thread. Whatever it cannot start (std::system_error or
  // std::bad_alloc) the calling thread computes itself. Tests give one that fails.
  std::function<std::thread(std::function<void()>)> start;
};

// Writes tag.size() bytes (at least 4) of the hash of password under salt, secret key and
// associated data. Memory is taken for the run and wiped before it goes back; kOutOfMemory when
// it cannot be had.
Argon2Result Argon2(Argon2Type type, const Argon2Costs& costs,
                    std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                    std::span<const std::uint8_t> secret, std::span<const std::uint8_t> associated,
                    std::span<std::uint8_t> tag, const Argon2Threads& threads = {});

}  // namespace kvl::crypto
