// The authenticated cipher of strong documents, AES-256-GCM, taken from the system's
// cryptography (CNG on Windows, OpenSSL's libcrypto elsewhere) behind this small interface, so
// that the document code stays portable and tests can make it fail.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kvl::crypto {

inline constexpr std::size_t kAeadKeySize = 32;
inline constexpr std::size_t kAeadNonceSize = 12;
inline constexpr std::size_t kAeadTagSize = 16;

class AeadCipher {
 public:
  virtual ~AeadCipher() = default;
  // sealed receives the encrypted plain followed by the kAeadTagSize-byte tag over it and over
  // associated. False when the system's cipher failed.
  virtual bool Seal(std::span<const std::uint8_t, kAeadKeySize> key,
                    std::span<const std::uint8_t, kAeadNonceSize> nonce,
                    std::span<const std::uint8_t> associated, std::span<const std::uint8_t> plain,
                    std::vector<std::uint8_t>& sealed) = 0;
  // plain receives the decrypted content only when the tag matches; false otherwise (also when
  // sealed is shorter than a tag), plain then left empty.
  virtual bool Open(std::span<const std::uint8_t, kAeadKeySize> key,
                    std::span<const std::uint8_t, kAeadNonceSize> nonce,
                    std::span<const std::uint8_t> associated, std::span<const std::uint8_t> sealed,
                    std::vector<std::uint8_t>& plain) = 0;
};

// AES-256-GCM of the running system.
AeadCipher& SystemCipher();

}  // namespace kvl::crypto
