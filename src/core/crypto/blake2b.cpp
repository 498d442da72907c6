#include "core/crypto/blake2b.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <utility>

#include "core/burn.h"

namespace kvl::crypto {
namespace {

constexpr std::array<std::uint64_t, 8> kIv = {
    0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
    0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL,
};

constexpr std::uint8_t kSigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
};

std::uint64_t Rotr(std::uint64_t x, int n) {
  return (x >> n) | (x << (64 - n));
}

std::uint64_t Load64(const std::uint8_t* p) {
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
  } else {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
  }
}

// One round with its message schedule known when compiled, so that the message words and the
// state stay in registers: the hash of a whole document file before every save is this loop.
template <std::size_t R>
void Round(std::uint64_t (&v)[16], const std::uint64_t (&m)[16]) {
  constexpr const std::uint8_t* s = kSigma[R];
  auto g = [&v](int a, int b, int c, int d, std::uint64_t x, std::uint64_t y) {
    v[a] = v[a] + v[b] + x;
    v[d] = Rotr(v[d] ^ v[a], 32);
    v[c] = v[c] + v[d];
    v[b] = Rotr(v[b] ^ v[c], 24);
    v[a] = v[a] + v[b] + y;
    v[d] = Rotr(v[d] ^ v[a], 16);
    v[c] = v[c] + v[d];
    v[b] = Rotr(v[b] ^ v[c], 63);
  };
  g(0, 4, 8, 12, m[s[0]], m[s[1]]);
  g(1, 5, 9, 13, m[s[2]], m[s[3]]);
  g(2, 6, 10, 14, m[s[4]], m[s[5]]);
  g(3, 7, 11, 15, m[s[6]], m[s[7]]);
  g(0, 5, 10, 15, m[s[8]], m[s[9]]);
  g(1, 6, 11, 12, m[s[10]], m[s[11]]);
  g(2, 7, 8, 13, m[s[12]], m[s[13]]);
  g(3, 4, 9, 14, m[s[14]], m[s[15]]);
}

template <std::size_t... R>
void Rounds(std::uint64_t (&v)[16], const std::uint64_t (&m)[16], std::index_sequence<R...>) {
  (Round<R>(v, m), ...);
}

}  // namespace

Blake2b::Blake2b(std::size_t digestSize) : h_(kIv), digestSize_(digestSize) {
  h_[0] ^= 0x01010000ULL ^ digestSize;
}

Blake2b::~Blake2b() {
  BurnBytes(h_.data(), sizeof h_);
  BurnBytes(buffer_.data(), buffer_.size());
}

void Blake2b::Compress(const std::uint8_t* blocks, std::size_t count, bool last) {
  std::uint64_t m[16];
  std::uint64_t v[16];
  for (std::size_t b = 0; b < count; ++b) {
    counter_ += last ? filled_ : kBlockSize;
    for (int i = 0; i < 16; ++i) m[i] = Load64(blocks + kBlockSize * b + 8 * i);
    for (int i = 0; i < 8; ++i) {
      v[i] = h_[i];
      v[i + 8] = kIv[i];
    }
    v[12] ^= counter_;  // messages stay far below 2^64 bytes: the high counter word is 0
    if (last) v[14] = ~v[14];
    Rounds(v, m, std::make_index_sequence<std::size(kSigma)>());
    for (int i = 0; i < 8; ++i) h_[i] ^= v[i] ^ v[i + 8];
  }
  // Wiped once for a run of blocks: they held the message, which may be a secret.
  BurnBytes(m, sizeof m);
  BurnBytes(v, sizeof v);
}

void Blake2b::Update(std::span<const std::uint8_t> data) {
  // The last block must go through Final, so a full buffer (or block of data) is compressed
  // only once more input follows it.
  if (data.empty()) return;
  std::size_t at = 0;
  if (filled_ > 0) {
    const std::size_t take = std::min(kBlockSize - filled_, data.size());
    std::copy_n(data.data(), take, buffer_.data() + filled_);
    filled_ += take;
    at = take;
    if (at == data.size()) return;
    Compress(buffer_.data(), 1, false);
    filled_ = 0;
  }
  // Whole blocks straight from the data, all but the last one.
  const std::size_t blocks = (data.size() - at - 1) / kBlockSize;
  Compress(data.data() + at, blocks, false);
  at += blocks * kBlockSize;
  std::copy_n(data.data() + at, data.size() - at, buffer_.data());
  filled_ = data.size() - at;
}

void Blake2b::UpdateLe32(std::uint32_t value) {
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  Update(bytes);
}

void Blake2b::Final(std::uint8_t* out) {
  std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(filled_), buffer_.end(), 0);
  Compress(buffer_.data(), 1, true);
  for (std::size_t i = 0; i < digestSize_; ++i) {
    out[i] = static_cast<std::uint8_t>(h_[i / 8] >> (8 * (i % 8)));
  }
}

void Blake2bDigest(std::span<const std::uint8_t> data, std::uint8_t* out, std::size_t digestSize) {
  Blake2b hash(digestSize);
  hash.Update(data);
  hash.Final(out);
}

}  // namespace kvl::crypto
