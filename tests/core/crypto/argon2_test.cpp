#include "core/crypto/argon2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/crypto/blake2b.h"

namespace kvl::crypto {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t value) {
  return std::vector<std::uint8_t>(n, value);
}

std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += kHex[b >> 4];
    text += kHex[b & 15];
  }
  return text;
}

std::string Blake2bHex(const std::string& text, std::size_t size) {
  std::vector<std::uint8_t> out(size);
  Blake2bDigest({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, out.data(),
                size);
  return Hex(out);
}

TEST(Blake2b, KnownDigests) {
  // RFC 7693 appendix A, and the empty message; a 129-byte input crosses the first block.
  EXPECT_EQ(Blake2bHex("abc", 64),
            "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d1"
            "7d87c5392aab792dc252d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
  EXPECT_EQ(Blake2bHex("", 64),
            "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419"
            "d25e1031afee585313896444934eb04b903a685b1448b755d56f701afe9be2ce");
  EXPECT_EQ(Blake2bHex("", 32), "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8");
}

// Longer messages, whole at once and in pieces of every size that meets the block edges
// differently, against digests of Python's hashlib: 256 bytes end exactly on a block, 1000 do not.
TEST(Blake2b, LongMessagesWholeOrInPieces) {
  std::vector<std::uint8_t> message(1000);
  for (std::size_t i = 0; i < message.size(); ++i) {
    message[i] = static_cast<std::uint8_t>(i * 7 + 3);
  }
  struct Case {
    std::size_t length;
    std::size_t digest;
    const char* hex;
  };
  const Case cases[] = {
      {1000, 32, "d62b6c768ce1afc8367e0498ab2f8e3f7c178c35b1429f14c4604b545d200f52"},
      {256, 64,
       "91019c558584980249ca43eceed27e19f1c3c24161b93eed1eee2a6a774f60bf"
       "8a81b43750870bee1698feac9c5336ae4d5c842e7ead159bf3916387e8ded9ae"},
  };
  for (const Case& c : cases) {
    const std::span<const std::uint8_t> whole(message.data(), c.length);
    for (std::size_t piece : {c.length, std::size_t{1}, std::size_t{127}, std::size_t{128},
                              std::size_t{129}, std::size_t{300}}) {
      Blake2b hash(c.digest);
      for (std::size_t at = 0; at < whole.size(); at += piece) {
        hash.Update(whole.subspan(at, std::min(piece, whole.size() - at)));
      }
      hash.Update({});
      std::vector<std::uint8_t> out(c.digest);
      hash.Final(out.data());
      EXPECT_EQ(Hex(out), c.hex) << c.length << " bytes in pieces of " << piece;
    }
  }
}

// The vectors of RFC 9106, section 5: t = 3, m = 32 KiB, p = 4, a 32-byte tag, with every input
// in use (password 32 x 01, salt 16 x 02, secret 8 x 03, associated data 12 x 04). The four lanes
// on one thread, or spread over two, three or four (one then takes two lanes), give the same tag.
struct RfcVector {
  Argon2Type type;
  const char* tag;
};
const RfcVector kRfcVectors[] = {
    {Argon2Type::kD, "512b391b6f1162975371d30919734294f868e3be3984f3c1a13a4db9fabe4acb"},
    {Argon2Type::kI, "c814d9d1dc7f37aa13f0d77f2494bda1c8de6b016dd388d29952a4c4672b6ce8"},
    {Argon2Type::kId, "0d640df58d78766c08c037a34a8b53c9d01ef0452d75b65eb52520e96b01e659"},
};

std::string RfcTag(Argon2Type type, const Argon2Threads& threads) {
  const auto password = Bytes(32, 0x01);
  const auto salt = Bytes(16, 0x02);
  const auto secret = Bytes(8, 0x03);
  const auto associated = Bytes(12, 0x04);
  std::vector<std::uint8_t> tag(32);
  if (Argon2(type, {3, 32, 4}, password, salt, secret, associated, tag, threads) !=
      Argon2Result::kOk) {
    return "failed";
  }
  return Hex(tag);
}

TEST(Argon2, RfcVectorsOnAnyNumberOfThreads) {
  for (const RfcVector& v : kRfcVectors) {
    for (unsigned threads : {1u, 2u, 3u, 4u, 0u}) {
      EXPECT_EQ(RfcTag(v.type, {threads, {}}), v.tag)
          << "type " << static_cast<int>(v.type) << ", at most " << threads << " threads";
    }
  }
}

// Helper threads are started for every slice, and whatever the system refuses to start the
// calling thread computes: the tag stays the same, and no helper is left running.
TEST(Argon2, LanesOfHelpersThatCannotStartRunOnTheCallingThread) {
  struct Case {
    const char* what;
    int failEvery;  // 0: none fails; 1: all; 2: every second start
    bool badAlloc;
  };
  const Case cases[] = {
      {"all start", 0, false},
      {"none starts", 1, false},
      {"every second fails", 2, false},
      {"no memory for a thread", 1, true},
  };
  for (const Case& c : cases) {
    for (const RfcVector& v : kRfcVectors) {
      int calls = 0;
      int started = 0;
      Argon2Threads threads;
      threads.max = 4;
      threads.start = [&](std::function<void()> work) {
        ++calls;
        if (c.failEvery != 0 && calls % c.failEvery == 0) {
          if (c.badAlloc) throw std::bad_alloc();
          throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        ++started;
        return std::thread(std::move(work));
      };
      EXPECT_EQ(RfcTag(v.type, threads), v.tag) << c.what;
      // Three helpers for each of the 4 slices of 3 passes.
      EXPECT_EQ(calls, 3 * 4 * 3) << c.what;
      EXPECT_EQ(started, c.failEvery == 0 ? calls : calls - calls / c.failEvery) << c.what;
    }
  }
}

TEST(Argon2, RefusesParametersOutsideTheAlgorithm) {
  const auto salt = Bytes(16, 0x02);
  struct Case {
    Argon2Costs costs;
    std::size_t tagSize;
  };
  const Case cases[] = {
      {{0, 64, 1}, 32},                   // no pass
      {{1, 64, 0}, 32},                   // no lane
      {{1, 7, 1}, 32},                    // less than 8 KiB per lane
      {{1, 31, 4}, 32}, {{1, 64, 1}, 3},  // tag shorter than 4 bytes
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> tag(c.tagSize);
    EXPECT_EQ(Argon2(Argon2Type::kId, c.costs, {}, salt, {}, {}, tag),
              Argon2Result::kBadParameters);
  }
}

}  // namespace
}  // namespace kvl::crypto
