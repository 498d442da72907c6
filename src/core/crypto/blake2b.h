// BLAKE2b (RFC 7693), unkeyed, with any digest length from 1 to 64 bytes: the hash inside the
// memory-hard key derivation and the header checksum of strong documents.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kvl::crypto {

class Blake2b {
 public:
  static constexpr std::size_t kMaxDigest = 64;

  explicit Blake2b(std::size_t digestSize);
  ~Blake2b();
  Blake2b(const Blake2b&) = delete;
  Blake2b& operator=(const Blake2b&) = delete;

  void Update(std::span<const std::uint8_t> data);
  void UpdateLe32(std::uint32_t value);
  // Writes the digest (digestSize bytes) to out; the object is spent afterwards.
  void Final(std::uint8_t* out);

 private:
  static constexpr std::size_t kBlockSize = 128;

  // Compresses count blocks of kBlockSize bytes; last: the final block, of filled_ bytes.
  void Compress(const std::uint8_t* blocks, std::size_t count, bool last);

  std::array<std::uint64_t, 8> h_{};
  std::array<std::uint8_t, kBlockSize> buffer_{};
  std::size_t filled_ = 0;
  std::uint64_t counter_ = 0;  // bytes hashed before the buffer
  std::size_t digestSize_;
};

// One-shot digest of data, out receiving digestSize bytes.
void Blake2bDigest(std::span<const std::uint8_t> data, std::uint8_t* out, std::size_t digestSize);

}  // namespace kvl::crypto
