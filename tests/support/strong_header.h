// Where the fields of a strong document's header stand, and how to remake its checksum, for tests
// that craft headers as an attacker would.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/crypto/blake2b.h"
#include "core/strong_format.h"

namespace kvl::test {

struct StrongLayout {
  std::size_t kdfAt, passesAt, memoryAt, lanesAt, cipherAt, checksumAt;
};

// The layout of a well-formed strong file (its hint and name lengths are read from it).
inline StrongLayout StrongLayoutOf(std::span<const std::uint8_t> file) {
  const std::size_t hintSize = file[5];
  const std::size_t kdfAt = 5 + 1 + hintSize + 1 + file[6 + hintSize];
  return {kdfAt,
          kdfAt + 1,
          kdfAt + 5,
          kdfAt + 9,
          kdfAt + 10 + kStrongSaltSize,
          kdfAt + kStrongHeaderTail - 16};
}

inline void PutLe32(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Writes the header checksum anew, as someone crafting a file would.
inline void Reseal(std::vector<std::uint8_t>& file, const StrongLayout& at) {
  crypto::Blake2bDigest(std::span(file).first(at.checksumAt), file.data() + at.checksumAt, 16);
}

// Gives the file other derivation costs, its checksum made to match.
inline void CraftCosts(std::vector<std::uint8_t>& file, std::uint32_t passes,
                       std::uint32_t memoryKiB, std::uint8_t lanes) {
  const StrongLayout at = StrongLayoutOf(file);
  PutLe32(file, at.passesAt, passes);
  PutLe32(file, at.memoryAt, memoryKiB);
  file[at.lanesAt] = lanes;
  Reseal(file, at);
}

}  // namespace kvl::test
