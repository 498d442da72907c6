#include "generator/random_draws.h"

#include "core/burn.h"

namespace kvl::generator {

RandomDraws::~RandomDraws() {
  BurnBytes(buffer_.data(), buffer_.size());
}

std::uint32_t RandomDraws::Next32() {
  if (used_ + 4 > buffer_.size()) {
    if (!source_.Fill(buffer_.data(), buffer_.size())) throw RandomFailure{};
    used_ = 0;
  }
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = (value << 8) | buffer_[used_++];
  return value;
}

std::int32_t RandomDraws::Between(std::int32_t low, std::int32_t high) {
  const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
  // Only the values below the largest multiple of span are used, so that every result has the
  // same number of 32-bit values mapping to it.
  const std::uint64_t limit = (std::uint64_t{1} << 32) - (std::uint64_t{1} << 32) % span;
  std::uint64_t value = 0;
  do {
    value = Next32();
  } while (value >= limit);
  return static_cast<std::int32_t>(low + static_cast<std::int64_t>(value % span));
}

}  // namespace kvl::generator
