// Uniform whole numbers from a random source of bytes, without modulo bias.
#pragma once

#include <array>
#include <cstdint>

#include "core/services.h"

namespace kvl::generator {

// Thrown when the source fails; caught where a run is given up as a whole.
struct RandomFailure {};

class RandomDraws {
 public:
  explicit RandomDraws(RandomSource& source) : source_(source) {}
  ~RandomDraws();
  RandomDraws(const RandomDraws&) = delete;
  RandomDraws& operator=(const RandomDraws&) = delete;

  // A uniform number from low to high inclusive (low <= high).
  std::int32_t Between(std::int32_t low, std::int32_t high);

 private:
  std::uint32_t Next32();

  RandomSource& source_;
  // Bytes are fetched in blocks: a system call per draw would make long passwords slow.
  std::array<std::uint8_t, 256> buffer_{};
  std::size_t used_ = buffer_.size();
};

}  // namespace kvl::generator
