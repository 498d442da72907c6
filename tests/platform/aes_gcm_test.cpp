// The system's AES-256-GCM with a sealed part longer than the system cipher's length type: the
// cipher functions take 32-bit lengths, so a length cut to 32 bits would decrypt and check only
// the part left, and the rest would pass as plain text no tag ever covered.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "core/crypto/aead.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace kvl::crypto {
namespace {

// Zeroed memory that the system gives page by page as it is touched.
class LazyMemory {
 public:
  explicit LazyMemory(std::size_t size) : size_(size) {
#ifdef _WIN32
    data_ = ::VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    data_ = p == MAP_FAILED ? nullptr : p;
#endif
  }
  ~LazyMemory() {
    if (data_ == nullptr) return;
#ifdef _WIN32
    ::VirtualFree(data_, 0, MEM_RELEASE);
#else
    ::munmap(data_, size_);
#endif
  }
  LazyMemory(const LazyMemory&) = delete;
  LazyMemory& operator=(const LazyMemory&) = delete;
  std::uint8_t* Data() const {
    return static_cast<std::uint8_t*>(data_);
  }

 private:
  std::size_t size_;
  void* data_ = nullptr;
};

TEST(AesGcm, ASealedPartBeyond32BitLengthsIsRefused) {
  if (sizeof(std::size_t) < 8) GTEST_SKIP() << "a 32-bit process cannot hold such a part";
  const std::array<std::uint8_t, kAeadKeySize> key{1, 2, 3};
  const std::array<std::uint8_t, kAeadNonceSize> nonce{4, 5, 6};
  const std::vector<std::uint8_t> plain(100, 'p');
  std::vector<std::uint8_t> sealed;
  ASSERT_TRUE(SystemCipher().Seal(key, nonce, {}, plain, sealed));

  // The sealed 100 bytes, 4 GiB of anything, then their tag: cut to 32 bits, the length is 100
  // and the tag matches.
  // Shifted as 64 bits: an i686 build compiles this too, and skips it above.
  const auto size =
      static_cast<std::size_t>((std::uint64_t{1} << 32) + plain.size() + kAeadTagSize);
  LazyMemory crafted(size);
  if (crafted.Data() == nullptr) GTEST_SKIP() << "no address space for the crafted part";
  std::memcpy(crafted.Data(), sealed.data(), plain.size());
  std::memcpy(crafted.Data() + size - kAeadTagSize, sealed.data() + plain.size(), kAeadTagSize);

  std::vector<std::uint8_t> opened{1};
  EXPECT_FALSE(SystemCipher().Open(key, nonce, {}, {crafted.Data(), size}, opened));
  EXPECT_TRUE(opened.empty());

  // The same 100 bytes with their tag alone open.
  ASSERT_TRUE(SystemCipher().Open(key, nonce, {}, sealed, opened));
  EXPECT_EQ(opened, plain);
}

}  // namespace
}  // namespace kvl::crypto
