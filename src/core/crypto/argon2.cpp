#include "core/crypto/argon2.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

#include "core/burn.h"
#include "core/crypto/blake2b.h"

namespace kvl::crypto {
namespace {

constexpr std::uint32_t kVersion = 0x13;
constexpr std::uint32_t kSyncPoints = 4;  // slices per lane and pass
constexpr std::size_t kBlockWords = 128;
constexpr std::size_t kBlockBytes = 8 * kBlockWords;

using Block = std::array<std::uint64_t, kBlockWords>;

std::uint64_t Rotr(std::uint64_t x, int n) {
  return (x >> n) | (x << (64 - n));
}

// The multiplication-hardened addition of the BlaMka permutation.
std::uint64_t BlaMka(std::uint64_t a, std::uint64_t b) {
  return a + b + 2 * (a & 0xFFFFFFFFULL) * (b & 0xFFFFFFFFULL);
}

void Mix(std::uint64_t& a, std::uint64_t& b, std::uint64_t& c, std::uint64_t& d) {
  a = BlaMka(a, b);
  d = Rotr(d ^ a, 32);
  c = BlaMka(c, d);
  b = Rotr(b ^ c, 24);
  a = BlaMka(a, b);
  d = Rotr(d ^ a, 16);
  c = BlaMka(c, d);
  b = Rotr(b ^ c, 63);
}

// The permutation P over sixteen words, given by their positions in a block.
void Permute(Block& r, const std::array<std::size_t, 16>& at) {
  auto v = [&](int i) -> std::uint64_t& { return r[at[i]]; };
  Mix(v(0), v(4), v(8), v(12));
  Mix(v(1), v(5), v(9), v(13));
  Mix(v(2), v(6), v(10), v(14));
  Mix(v(3), v(7), v(11), v(15));
  Mix(v(0), v(5), v(10), v(15));
  Mix(v(1), v(6), v(11), v(12));
  Mix(v(2), v(7), v(8), v(13));
  Mix(v(3), v(4), v(9), v(14));
}

// The working blocks of Compress. The caller owns them and wipes them once the run is done: as
// locals of Compress, the last call's would stay behind on the stack, and from the two the last
// block, and so the key, can be computed.
struct Scratch {
  Block r;
  Block keep;
};

// The compression G(x, y). With xorInto the result is XORed into out (later passes); otherwise
// it replaces out.
void Compress(const Block& x, const Block& y, Block& out, bool xorInto, Scratch& scratch) {
  Block& r = scratch.r;
  Block& keep = scratch.keep;
  for (std::size_t i = 0; i < kBlockWords; ++i) r[i] = x[i] ^ y[i];
  keep = r;
  if (xorInto) {
    for (std::size_t i = 0; i < kBlockWords; ++i) keep[i] ^= out[i];
  }
  std::array<std::size_t, 16> at{};
  for (std::size_t row = 0; row < 8; ++row) {
    for (std::size_t k = 0; k < 16; ++k) at[k] = 16 * row + k;
    Permute(r, at);
  }
  for (std::size_t col = 0; col < 8; ++col) {
    for (std::size_t k = 0; k < 8; ++k) {
      at[2 * k] = 2 * col + 16 * k;
      at[2 * k + 1] = 2 * col + 16 * k + 1;
    }
    Permute(r, at);
  }
  for (std::size_t i = 0; i < kBlockWords; ++i) out[i] = keep[i] ^ r[i];
}

// The variable-length hash H' of RFC 9106, section 3.3 (the output length, 4 bytes, goes in
// before the input).
void LongHash(std::span<const std::uint8_t> input, std::span<std::uint8_t> out) {
  const auto size = static_cast<std::uint32_t>(out.size());
  if (out.size() <= Blake2b::kMaxDigest) {
    Blake2b h(out.size());
    h.UpdateLe32(size);
    h.Update(input);
    h.Final(out.data());
    return;
  }
  std::array<std::uint8_t, 64> v{};
  Blake2b first(64);
  first.UpdateLe32(size);
  first.Update(input);
  first.Final(v.data());
  std::size_t at = 0;
  // r = ceil(size / 32) - 2 full-width steps, each giving its first 32 bytes.
  const std::size_t steps = (out.size() + 31) / 32 - 2;
  for (std::size_t i = 0; i < steps; ++i) {
    std::copy_n(v.data(), 32, out.data() + at);
    at += 32;
    if (i + 1 < steps) Blake2bDigest(v, v.data(), 64);
  }
  Blake2bDigest(v, out.data() + at, out.size() - at);
  BurnBytes(v.data(), v.size());
}

void LoadBlock(const std::uint8_t* bytes, Block& block) {
  for (std::size_t i = 0; i < kBlockWords; ++i) {
    std::uint64_t w = 0;
    for (int b = 7; b >= 0; --b) w = (w << 8) | bytes[8 * i + b];
    block[i] = w;
  }
}

// An array taken for one run and wiped before it goes back.
template <typename T>
class Wiped {
 public:
  explicit Wiped(std::size_t count) : items_(new (std::nothrow) T[count]), count_(count) {}
  ~Wiped() {
    if (items_) BurnBytes(items_.get(), count_ * sizeof(T));
  }
  bool Ok() const { return items_ != nullptr; }
  T& operator[](std::size_t i) { return items_[i]; }

 private:
  std::unique_ptr<T[]> items_;
  std::size_t count_;
};

using Memory = Wiped<Block>;

// What one thread works with while it fills segments: its compression blocks and, for
// data-independent addressing, the input and the address block made from it. A cache line of its
// own, so that neighbours' writes do not keep taking it from each other's cores.
struct alignas(64) Worker {
  Scratch scratch;
  Block input;
  Block addresses;
};

// One run's memory layout and parameters, read by every thread.
struct Run {
  Argon2Type type;
  std::uint32_t passes;
  std::uint32_t lanes;
  std::uint32_t segment;
  std::uint32_t laneLength;
  std::uint32_t blockCount;
  Memory& memory;
};

// Fills one segment: the blocks of one lane in one slice of one pass.
void FillSegment(const Run& run, Worker& worker, std::uint32_t pass, std::uint32_t slice,
                 std::uint32_t lane) {
  const Argon2Type type = run.type;
  const std::uint32_t segment = run.segment;
  const std::uint32_t laneLength = run.laneLength;
  Memory& memory = run.memory;
  Block& input = worker.input;
  Block& addresses = worker.addresses;
  static const Block zero{};
  const bool independent =
      type == Argon2Type::kI || (type == Argon2Type::kId && pass == 0 && slice < 2);
  if (independent) {
    input = zero;
    input[0] = pass;
    input[1] = lane;
    input[2] = slice;
    input[3] = run.blockCount;
    input[4] = run.passes;
    input[5] = static_cast<std::uint64_t>(type);
  }
  auto nextAddresses = [&] {
    ++input[6];
    Compress(zero, input, addresses, false, worker.scratch);
    Compress(zero, addresses, addresses, false, worker.scratch);
  };
  std::uint32_t start = 0;
  if (pass == 0 && slice == 0) {
    start = 2;
    if (independent) nextAddresses();
  }
  const std::size_t laneBase = std::size_t{lane} * laneLength;
  for (std::uint32_t index = start; index < segment; ++index) {
    const std::uint32_t column = slice * segment + index;
    const std::uint32_t prevColumn = column == 0 ? laneLength - 1 : column - 1;
    std::uint64_t pseudo = 0;
    if (independent) {
      if (index % kBlockWords == 0) nextAddresses();
      pseudo = addresses[index % kBlockWords];
    } else {
      pseudo = memory[laneBase + prevColumn][0];
    }
    std::uint32_t refLane = static_cast<std::uint32_t>((pseudo >> 32) % run.lanes);
    if (pass == 0 && slice == 0) refLane = lane;
    const bool sameLane = refLane == lane;

    // The blocks this one may refer to, and the first of them.
    std::uint64_t area = 0;
    if (pass == 0) {
      area = slice * std::uint64_t{segment};
    } else {
      area = laneLength - std::uint64_t{segment};
    }
    if (sameLane) {
      area += index;
      area -= 1;
    } else if (index == 0) {
      area -= 1;
    }
    if (pass == 0 && slice == 0) area = std::uint64_t{index} - 1;
    const std::uint64_t j1 = pseudo & 0xFFFFFFFFULL;
    const std::uint64_t x = (j1 * j1) >> 32;
    const std::uint64_t relative = area - 1 - ((area * x) >> 32);
    const std::uint64_t startAt =
        pass == 0 || slice == kSyncPoints - 1 ? 0 : (slice + 1) * std::uint64_t{segment};
    const std::uint64_t refColumn = (startAt + relative) % laneLength;

    Compress(memory[laneBase + prevColumn], memory[std::size_t{refLane} * laneLength + refColumn],
             memory[laneBase + column], pass > 0, worker.scratch);
  }
}

unsigned ThreadCount(const Argon2Threads& threads, std::uint32_t lanes) {
  unsigned count = threads.max;
  if (count == 0) count = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::uint64_t>(count, lanes));
}

}  // namespace

Argon2Result Argon2(Argon2Type type, const Argon2Costs& costs,
                    std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                    std::span<const std::uint8_t> secret, std::span<const std::uint8_t> associated,
                    std::span<std::uint8_t> tag, const Argon2Threads& threads) {
  const std::uint32_t lanes = costs.lanes;
  if (tag.size() < 4 || static_cast<std::uint32_t>(tag.size()) != tag.size() || costs.passes < 1 ||
      lanes < 1 || lanes > 0xFFFFFF || costs.memoryKiB / 8 < lanes) {
    return Argon2Result::kBadParameters;
  }
  const std::uint32_t segment = costs.memoryKiB / (kSyncPoints * lanes);
  const std::uint32_t laneLength = segment * kSyncPoints;
  const std::uint32_t blockCount = laneLength * lanes;
  if (blockCount / lanes != laneLength) return Argon2Result::kBadParameters;
  // A 32-bit process cannot even address 4 GiB.
  if (std::size_t{blockCount} * sizeof(Block) / sizeof(Block) != blockCount) {
    return Argon2Result::kOutOfMemory;
  }
  Memory memory(blockCount);
  if (!memory.Ok()) return Argon2Result::kOutOfMemory;
  const unsigned workerCount = ThreadCount(threads, lanes);
  Wiped<Worker> workers(workerCount);
  if (!workers.Ok()) return Argon2Result::kOutOfMemory;
  std::vector<std::thread> helpers;
  std::vector<char> onCaller;  // helpers that could not be started, by worker
  try {
    helpers.reserve(workerCount - 1);
    onCaller.resize(workerCount);
  } catch (const std::bad_alloc&) {
    return Argon2Result::kOutOfMemory;
  }

  // H0, followed by two 32-bit words that say which first block of which lane is being made.
  std::array<std::uint8_t, 72> seed{};
  {
    Blake2b h0(64);
    for (std::uint32_t v : {lanes, static_cast<std::uint32_t>(tag.size()), costs.memoryKiB,
                            costs.passes, kVersion, static_cast<std::uint32_t>(type)}) {
      h0.UpdateLe32(v);
    }
    for (auto part : {password, salt, secret, associated}) {
      h0.UpdateLe32(static_cast<std::uint32_t>(part.size()));
      h0.Update(part);
    }
    h0.Final(seed.data());
  }
  std::array<std::uint8_t, kBlockBytes> bytes{};
  for (std::uint32_t lane = 0; lane < lanes; ++lane) {
    for (std::uint32_t first = 0; first < 2; ++first) {
      for (int b = 0; b < 4; ++b) {
        seed[64 + b] = static_cast<std::uint8_t>(first >> (8 * b));
        seed[68 + b] = static_cast<std::uint8_t>(lane >> (8 * b));
      }
      LongHash(seed, bytes);
      LoadBlock(bytes.data(), memory[std::size_t{lane} * laneLength + first]);
    }
  }

  const Run run{type, costs.passes, lanes, segment, laneLength, blockCount, memory};
  for (std::uint32_t pass = 0; pass < costs.passes; ++pass) {
    for (std::uint32_t slice = 0; slice < kSyncPoints; ++slice) {
      // Within a slice a lane reads only its own blocks and other lanes' finished slices, so the
      // lanes run side by side: worker w takes lanes w, w + n, ... All join before the next
      // slice reads what they made.
      auto fill = [&run, &workers, workerCount, pass, slice](unsigned w) {
        for (std::uint32_t lane = w; lane < run.lanes; lane += workerCount) {
          FillSegment(run, workers[w], pass, slice, lane);
        }
      };
      for (unsigned w = 1; w < workerCount; ++w) {
        onCaller[w] = 1;
        try {
          auto work = [&fill, w] { fill(w); };
          helpers.push_back(threads.start ? threads.start(work) : std::thread(work));
          onCaller[w] = 0;
        } catch (const std::system_error&) {
          // No thread to be had (the system's limit): the calling thread does its share below.
        } catch (const std::bad_alloc&) {
        }
      }
      fill(0);
      for (unsigned w = 1; w < workerCount; ++w) {
        if (onCaller[w]) fill(w);
      }
      for (std::thread& helper : helpers) helper.join();
      helpers.clear();
    }
  }

  Block last = memory[laneLength - 1];
  for (std::uint32_t lane = 1; lane < lanes; ++lane) {
    const Block& b = memory[std::size_t{lane} * laneLength + laneLength - 1];
    for (std::size_t i = 0; i < kBlockWords; ++i) last[i] ^= b[i];
  }
  for (std::size_t i = 0; i < kBlockWords; ++i) {
    for (int b = 0; b < 8; ++b) bytes[8 * i + b] = static_cast<std::uint8_t>(last[i] >> (8 * b));
  }
  LongHash(bytes, tag);
  BurnBytes(bytes.data(), bytes.size());
  BurnBytes(seed.data(), seed.size());
  BurnBytes(last.data(), sizeof last);
  return Argon2Result::kOk;
}

}  // namespace kvl::crypto
