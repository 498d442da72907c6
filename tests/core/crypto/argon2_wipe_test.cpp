// What the derivation leaves on the stack once it returns. The last block of memory gives the key
// through one hash. In a run of one pass the compression makes that block from its working block
// R as R xor P(R), P being Argon2's permutation, which can be undone: R, or P(R), left behind on
// the stack gives the key away as well as the block itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <span>

#include "core/crypto/argon2.h"
#include "core/crypto/blake2b.h"

namespace kvl::crypto {
namespace {

constexpr std::size_t kWords = 128;
constexpr std::size_t kTagSize = 32;
// Deeper than the derivation's frames go.
constexpr std::size_t kProbeBytes = 32 * 1024;
constexpr unsigned char kPaint = 0xA5;

using Block = std::array<std::uint64_t, kWords>;
using Tag = std::array<std::uint8_t, kTagSize>;

// P of RFC 9106, section 3.6, on the rows and then on the columns of a block: written apart from
// the derivation's own, as an attacker holding a stack would write it.
std::uint64_t Rotr(std::uint64_t x, int n) {
  return (x >> n) | (x << (64 - n));
}
std::uint64_t Mul(std::uint64_t a, std::uint64_t b) {
  return a + b + 2 * (a & 0xFFFFFFFF) * (b & 0xFFFFFFFF);
}
void G(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d) {
  a = Mul(a, b), d = Rotr(d ^ a, 32), c = Mul(c, d), b = Rotr(b ^ c, 24);
  a = Mul(a, b), d = Rotr(d ^ a, 16), c = Mul(c, d), b = Rotr(b ^ c, 63);
}
// Undoes Mul(x, y) for a known y: the low halves first (1 + 2y is odd, so it has an inverse
// modulo 2^32), then the rest.
std::uint64_t Unmul(std::uint64_t product, std::uint64_t y) {
  const std::uint32_t odd = 1 + 2 * static_cast<std::uint32_t>(y);
  std::uint32_t inverse = odd;
  for (int i = 0; i < 5; ++i) inverse *= 2 - odd * inverse;
  const std::uint32_t low =
      (static_cast<std::uint32_t>(product) - static_cast<std::uint32_t>(y)) * inverse;
  return product - y - 2 * std::uint64_t{low} * (y & 0xFFFFFFFF);
}
void Ungroup(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d) {
  b = Rotr(b, 1) ^ c, c = Unmul(c, d), d = Rotr(d, 48) ^ a, a = Unmul(a, b);
  b = Rotr(b, 40) ^ c, c = Unmul(c, d), d = Rotr(d, 32) ^ a, a = Unmul(a, b);
}
void P(Block& v, const std::array<std::size_t, 16>& at) {
  auto w = [&](int i) -> std::uint64_t& { return v[at[i]]; };
  G(w(0), w(4), w(8), w(12)), G(w(1), w(5), w(9), w(13));
  G(w(2), w(6), w(10), w(14)), G(w(3), w(7), w(11), w(15));
  G(w(0), w(5), w(10), w(15)), G(w(1), w(6), w(11), w(12));
  G(w(2), w(7), w(8), w(13)), G(w(3), w(4), w(9), w(14));
}
void Unpermute(Block& v, const std::array<std::size_t, 16>& at) {
  auto w = [&](int i) -> std::uint64_t& { return v[at[i]]; };
  Ungroup(w(0), w(5), w(10), w(15)), Ungroup(w(1), w(6), w(11), w(12));
  Ungroup(w(2), w(7), w(8), w(13)), Ungroup(w(3), w(4), w(9), w(14));
  Ungroup(w(0), w(4), w(8), w(12)), Ungroup(w(1), w(5), w(9), w(13));
  Ungroup(w(2), w(6), w(10), w(14)), Ungroup(w(3), w(7), w(11), w(15));
}
std::array<std::size_t, 16> Row(std::size_t row) {
  std::array<std::size_t, 16> at{};
  for (std::size_t k = 0; k < 16; ++k) at[k] = 16 * row + k;
  return at;
}
std::array<std::size_t, 16> Column(std::size_t col) {
  std::array<std::size_t, 16> at{};
  for (std::size_t k = 0; k < 8; ++k) at[2 * k] = 2 * col + 16 * k, at[2 * k + 1] = at[2 * k] + 1;
  return at;
}
// The block r xor z, as bytes.
std::array<std::uint8_t, 8 * kWords> Xor(const Block& r, const Block& z) {
  std::array<std::uint8_t, 8 * kWords> bytes{};
  for (std::size_t i = 0; i < kWords; ++i) {
    for (int b = 0; b < 8; ++b)
      bytes[8 * i + b] = static_cast<std::uint8_t>((r[i] ^ z[i]) >> 8 * b);
  }
  return bytes;
}
// The final block when r is R, and when r is P(R).
std::array<std::uint8_t, 8 * kWords> FinalBlockFromR(const Block& r) {
  Block z = r;
  for (std::size_t row = 0; row < 8; ++row) P(z, Row(row));
  for (std::size_t col = 0; col < 8; ++col) P(z, Column(col));
  return Xor(r, z);
}
std::array<std::uint8_t, 8 * kWords> FinalBlockFromPR(const Block& r) {
  Block z = r;
  for (std::size_t col = 8; col-- > 0;) Unpermute(z, Column(col));
  for (std::size_t row = 8; row-- > 0;) Unpermute(z, Row(row));
  return Xor(r, z);
}

// H' of a final block, for a tag of kTagSize bytes (RFC 9106, section 3.3).
Tag TagOf(std::span<const std::uint8_t> block) {
  Blake2b h(kTagSize);
  h.UpdateLe32(kTagSize);
  h.Update(block);
  Tag tag{};
  h.Final(tag.data());
  return tag;
}

// Leaves kPaint on the stack below the caller, so that what a later call leaves there stands out.
[[gnu::noinline]] void PaintStack() {
  unsigned char area[kProbeBytes];
  std::memset(area, kPaint, sizeof area);
  __asm__ __volatile__("" : : "r"(area) : "memory");
}

[[gnu::noinline]] Tag Derive() {
  static const std::uint8_t kPassword[] = "correct horse battery";
  static const std::uint8_t kSalt[] = "a salt of 16 bytes";
  Tag tag{};
  EXPECT_EQ(Argon2(Argon2Type::kId, {1, 64, 1}, kPassword, kSalt, {}, {}, tag), Argon2Result::kOk);
  return tag;
}

// Paint or zeros (a wipe) where a working block would start: no block of the derivation there.
bool Blank(const unsigned char* at) {
  return std::all_of(at, at + 8, [](unsigned char b) { return b == kPaint; }) ||
         std::all_of(at, at + 8, [](unsigned char b) { return b == 0; });
}

// Looks through the stack the derivation used (called at the same depth as it) for a block that,
// taken as R or as P(R), gives a final block hashing to tag.
[[gnu::noinline]] bool KeyLeftOnStack(const Tag& tag) {
  unsigned char probe[kProbeBytes];
  // What lies there was written by the calls before this one: the compiler must not assume it.
  __asm__ __volatile__("" : : "r"(probe) : "memory");
  Block r{};
  for (std::size_t at = 0; at + sizeof r <= kProbeBytes; at += 8) {
    if (Blank(probe + at)) continue;
    std::memcpy(r.data(), probe + at, sizeof r);
    if (TagOf(FinalBlockFromR(r)) == tag || TagOf(FinalBlockFromPR(r)) == tag) return true;
  }
  return false;
}

TEST(Argon2Wipe, NoWorkingBlockThatGivesTheKeyStaysOnTheStack) {
  PaintStack();
  const Tag tag = Derive();
  EXPECT_FALSE(KeyLeftOnStack(tag));
}

}  // namespace
}  // namespace kvl::crypto
