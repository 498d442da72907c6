// AES-256-GCM from the system's cryptography (CNG).
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>

#include "core/crypto/aead.h"

namespace kvl::crypto {
namespace {

// An AES key in GCM mode; every handle is released when the object goes.
class GcmKey {
 public:
  explicit GcmKey(std::span<const std::uint8_t, kAeadKeySize> key) {
    if (::BCryptOpenAlgorithmProvider(&algorithm_, BCRYPT_AES_ALGORITHM, nullptr, 0) != 0) {
      algorithm_ = nullptr;
      return;
    }
    static const wchar_t kMode[] = BCRYPT_CHAIN_MODE_GCM;
    if (::BCryptSetProperty(algorithm_, BCRYPT_CHAINING_MODE,
                            reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(kMode)), sizeof kMode,
                            0) != 0 ||
        ::BCryptGenerateSymmetricKey(algorithm_, &key_, nullptr, 0, const_cast<PUCHAR>(key.data()),
                                     static_cast<ULONG>(key.size()), 0) != 0) {
      key_ = nullptr;
    }
  }
  ~GcmKey() {
    if (key_) ::BCryptDestroyKey(key_);
    if (algorithm_) ::BCryptCloseAlgorithmProvider(algorithm_, 0);
  }
  GcmKey(const GcmKey&) = delete;
  GcmKey& operator=(const GcmKey&) = delete;

  BCRYPT_KEY_HANDLE Handle() const { return key_; }

 private:
  BCRYPT_ALG_HANDLE algorithm_ = nullptr;
  BCRYPT_KEY_HANDLE key_ = nullptr;
};

BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO ModeInfo(std::span<const std::uint8_t> nonce,
                                               std::span<const std::uint8_t> associated,
                                               std::uint8_t* tag) {
  BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
  BCRYPT_INIT_AUTH_MODE_INFO(info);
  info.pbNonce = const_cast<PUCHAR>(nonce.data());
  info.cbNonce = static_cast<ULONG>(nonce.size());
  info.pbAuthData = associated.empty() ? nullptr : const_cast<PUCHAR>(associated.data());
  info.cbAuthData = static_cast<ULONG>(associated.size());
  info.pbTag = tag;
  info.cbTag = static_cast<ULONG>(kAeadTagSize);
  return info;
}

PUCHAR Data(std::span<const std::uint8_t> bytes) {
  return bytes.empty() ? nullptr : const_cast<PUCHAR>(bytes.data());
}

// CNG takes lengths as ULONG (32 bits): a longer part cast to ULONG would be cut, and only the
// part left would be encrypted, or decrypted and checked against the tag.
bool FitsUlong(std::size_t n) {
  return n <= ULONG_MAX;
}

class CngAesGcm final : public AeadCipher {
 public:
  bool Seal(std::span<const std::uint8_t, kAeadKeySize> key,
            std::span<const std::uint8_t, kAeadNonceSize> nonce,
            std::span<const std::uint8_t> associated, std::span<const std::uint8_t> plain,
            std::vector<std::uint8_t>& sealed) override {
    sealed.clear();
    if (!FitsUlong(plain.size()) || !FitsUlong(associated.size())) return false;
    sealed.assign(plain.size() + kAeadTagSize, 0);
    GcmKey gcm(key);
    auto info = ModeInfo(nonce, associated, sealed.data() + plain.size());
    ULONG written = 0;
    const bool ok = gcm.Handle() &&
                    ::BCryptEncrypt(gcm.Handle(), Data(plain), static_cast<ULONG>(plain.size()),
                                    &info, nullptr, 0, plain.empty() ? nullptr : sealed.data(),
                                    static_cast<ULONG>(plain.size()), &written, 0) == 0 &&
                    written == plain.size();
    if (!ok) sealed.clear();
    return ok;
  }

  bool Open(std::span<const std::uint8_t, kAeadKeySize> key,
            std::span<const std::uint8_t, kAeadNonceSize> nonce,
            std::span<const std::uint8_t> associated, std::span<const std::uint8_t> sealed,
            std::vector<std::uint8_t>& plain) override {
    plain.clear();
    if (sealed.size() < kAeadTagSize) return false;
    const std::size_t size = sealed.size() - kAeadTagSize;
    if (!FitsUlong(size) || !FitsUlong(associated.size())) return false;
    std::uint8_t tag[kAeadTagSize];
    std::copy_n(sealed.data() + size, kAeadTagSize, tag);
    std::vector<std::uint8_t> out(size);
    GcmKey gcm(key);
    auto info = ModeInfo(nonce, associated, tag);
    ULONG written = 0;
    const bool ok =
        gcm.Handle() &&
        ::BCryptDecrypt(gcm.Handle(), Data(sealed.first(size)), static_cast<ULONG>(size), &info,
                        nullptr, 0, size == 0 ? nullptr : out.data(), static_cast<ULONG>(size),
                        &written, 0) == 0 &&
        written == size;
    if (ok) {
      plain.swap(out);
    } else {
      ::SecureZeroMemory(out.data(), out.size());
    }
    return ok;
  }
};

}  // namespace

AeadCipher& SystemCipher() {
  static CngAesGcm cipher;
  return cipher;
}

}  // namespace kvl::crypto
