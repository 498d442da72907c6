// AES-256-GCM from OpenSSL's libcrypto, the cryptography Debian ships with the system.
#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "core/crypto/aead.h"

namespace kvl::crypto {
namespace {

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

int Size(std::size_t n) {
  return static_cast<int>(n);
}

// libcrypto takes lengths as int: a longer part cast to int would be cut, and only the part
// left would be encrypted, or decrypted and checked against the tag.
bool FitsInt(std::size_t n) {
  return n <= static_cast<std::size_t>(INT_MAX);
}

class OpenSslAesGcm final : public AeadCipher {
 public:
  bool Seal(std::span<const std::uint8_t, kAeadKeySize> key,
            std::span<const std::uint8_t, kAeadNonceSize> nonce,
            std::span<const std::uint8_t> associated, std::span<const std::uint8_t> plain,
            std::vector<std::uint8_t>& sealed) override {
    sealed.clear();
    if (!FitsInt(plain.size()) || !FitsInt(associated.size())) return false;
    sealed.assign(plain.size() + kAeadTagSize, 0);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int tail = 0;
    const bool ok =
        ctx && EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, Size(nonce.size()), nullptr) == 1 &&
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) == 1 &&
        EVP_EncryptUpdate(ctx.get(), nullptr, &len, associated.data(), Size(associated.size())) ==
            1 &&
        EVP_EncryptUpdate(ctx.get(), sealed.data(), &len, plain.data(), Size(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx.get(), sealed.data() + len, &tail) == 1 &&
        static_cast<std::size_t>(len + tail) == plain.size() &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, Size(kAeadTagSize),
                            sealed.data() + plain.size()) == 1;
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
    if (!FitsInt(size) || !FitsInt(associated.size())) return false;
    std::uint8_t tag[kAeadTagSize];
    std::copy_n(sealed.data() + size, kAeadTagSize, tag);
    std::vector<std::uint8_t> out(size);
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int len = 0;
    int tail = 0;
    const bool ok =
        ctx && EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, Size(nonce.size()), nullptr) == 1 &&
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key.data(), nonce.data()) == 1 &&
        EVP_DecryptUpdate(ctx.get(), nullptr, &len, associated.data(), Size(associated.size())) ==
            1 &&
        EVP_DecryptUpdate(ctx.get(), out.data(), &len, sealed.data(), Size(size)) == 1 &&
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, Size(kAeadTagSize), tag) == 1 &&
        EVP_DecryptFinal_ex(ctx.get(), out.data() + len, &tail) == 1 &&
        static_cast<std::size_t>(len + tail) == size;
    if (ok) {
      plain.swap(out);
    } else {
      OPENSSL_cleanse(out.data(), out.size());
    }
    return ok;
  }
};

}  // namespace

AeadCipher& SystemCipher() {
  static OpenSslAesGcm cipher;
  return cipher;
}

}  // namespace kvl::crypto
