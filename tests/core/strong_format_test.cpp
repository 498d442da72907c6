#include "core/strong_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <new>
#include <tuple>

#include "core/dates.h"
#include "core/document_format.h"
#include "support/allocation_hook.h"
#include "support/fake_services.h"
#include "support/items.h"
#include "support/strong_header.h"

namespace kvl {
namespace {

using test::ItemsOf;
using test::MakeItem;
using test::MemoryFileSystem;
using test::SeededRandom;
using Bytes = std::vector<std::uint8_t>;

// The largest single allocation so far, and the size above which allocations fail; see
// OnAllocation at the end of this file.
std::atomic<std::size_t> gLargestAllocation{0};
std::atomic<std::size_t> gRefusedAbove{SIZE_MAX};

// The least work the derivation allows, so that tests can open a file hundreds of times.
constexpr crypto::Argon2Costs kCheap = {1, 8, 1};

std::string VectorPath(const std::string& name) {
  return std::string(KVL_TEST_DATA) + "/vectors/" + name;
}

TPassList Sample(const std::string& password = "Correct horse") {
  TPassList list;
  list.MasterPassword = password;
  list.UserName = "Ada";
  list.PassHint = "the long one";
  list.NeedCheck = false;
  list.Format = DocumentFormat::kStrong;
  list.StrongCosts = kCheap;
  list.AddItems({MakeItem("mail", "ada", "s3cret", "", EncodeDate(2024, 5, 17)),
                 MakeItem("bank", "", "1234", "pin", EncodeDate(1999, 12, 31)),
                 MakeItem("", "", "", "", EncodeDate(1899, 12, 30))});
  return list;
}

Bytes Encode(const TPassList& list, std::uint32_t seed = 1) {
  SeededRandom random(seed);
  Bytes file;
  EXPECT_TRUE(EncodeDocument(list, random, file));
  return file;
}

// The items in any order: a classic save shuffles those of equal titles.
std::vector<TPassItem> SortedItems(const TPassList& list) {
  auto items = ItemsOf(list);
  std::sort(items.begin(), items.end(), [](const TPassItem& x, const TPassItem& y) {
    return std::tie(x.Title, x.User, x.Password, x.Comment, x.Modified) <
           std::tie(y.Title, y.User, y.Password, y.Comment, y.Modified);
  });
  return items;
}

bool SameDocument(const TPassList& a, const TPassList& b) {
  return a.UserName == b.UserName && a.PassHint == b.PassHint && a.NeedCheck == b.NeedCheck &&
         a.Format == b.Format && SortedItems(a) == SortedItems(b);
}

// A list holding something of its own, which only a successful open may replace.
TPassList Bystander(const std::string& password) {
  TPassList list;
  list.MasterPassword = password;
  list.UserName = "before";
  list.AddItem(MakeItem("kept", "", "", "", 0));
  return list;
}

bool Untouched(const TPassList& list) {
  return list.UserName == "before" && list.ItemCount() == 1 &&
         list.Format == DocumentFormat::kClassic;
}

using test::CraftCosts;
using test::Reseal;
using test::StrongLayoutOf;

TEST(StrongDocument, RoundTripsAndKeepsTheHeaderReadable) {
  const TPassList list = Sample();
  MemoryFileSystem fs;
  SeededRandom random;
  ASSERT_EQ(list.SaveFile("s.kvl", fs, random), 0);
  EXPECT_EQ(fs.files["s.kvl"][4], kStrongDocumentVersion);
  EXPECT_EQ(TPassList::GetUserName("s.kvl", fs), "Ada");
  EXPECT_EQ(TPassList::GetPassHint("s.kvl", fs), "the long one");

  TPassList back;
  back.MasterPassword = list.MasterPassword;
  ASSERT_EQ(back.OpenFile("s.kvl", fs), kOpenOk);
  EXPECT_TRUE(SameDocument(list, back));
  EXPECT_EQ(back.StrongCosts, kCheap);
}

// Every document we have, through strong and back to classic, comes back the same.
TEST(StrongDocument, VectorsSurviveBothConversions) {
  const std::pair<const char*, const char*> vectors[] = {
      {"block_sizes.kvl", "Kx9#q"},
      {"title_order.kvl", "z7\xC3\xA4"},
      {"../check_words/checked.kvl", "Gr\xC3\xBCn-9 pass"}};
  for (auto [name, password] : vectors) {
    SCOPED_TRACE(name);
    TPassList original;
    original.MasterPassword = password;
    ASSERT_EQ(original.OpenFile(VectorPath(name)), kOpenOk);
    for (DocumentFormat format : {DocumentFormat::kStrong, DocumentFormat::kClassic}) {
      TPassList converted;
      converted.Assign(original);
      converted.Format = format;
      converted.StrongCosts = kCheap;
      const Bytes file = Encode(converted);
      TPassList back;
      back.MasterPassword = password;
      ASSERT_EQ(DecodeDocument(file, back), kOpenOk);
      EXPECT_TRUE(SameDocument(converted, back));
    }
  }
}

TEST(StrongDocument, EverySaveHasAFreshSaltAndNonce) {
  const TPassList list = Sample();
  const Bytes a = Encode(list, 1);
  const auto at = StrongLayoutOf(a);
  const Bytes b = Encode(list, 2);
  const auto salt = [&](const Bytes& f) {
    return Bytes(f.begin() + at.lanesAt + 1, f.begin() + at.cipherAt);
  };
  const auto nonce = [&](const Bytes& f) {
    return Bytes(f.begin() + at.cipherAt + 1, f.begin() + at.cipherAt + 1 + crypto::kAeadNonceSize);
  };
  EXPECT_NE(salt(a), salt(b));
  EXPECT_NE(nonce(a), nonce(b));
}

TEST(StrongDocument, WrongPasswordIsToldApartFromDamage) {
  const Bytes file = Encode(Sample("Correct horse"));
  for (const char* password : {"Correct horsE", "Correct hors", "x"}) {
    TPassList list = Bystander(password);
    EXPECT_EQ(DecodeDocument(file, list), kOpenWrongPassword) << password;
    EXPECT_TRUE(Untouched(list));
  }
}

// Any change to any byte, header included, and any cut is refused, and nothing of the file
// reaches the list. Changes past the version byte are damage, never a wrong password.
TEST(StrongDocument, EveryChangedByteAndEveryCutIsRefused) {
  const TPassList original = Sample();
  const Bytes file = Encode(original);
  for (std::size_t at = 0; at < file.size(); ++at) {
    for (std::uint8_t flip : {std::uint8_t{0x01}, std::uint8_t{0x80}}) {
      Bytes damaged = file;
      damaged[at] ^= flip;
      TPassList list = Bystander(original.MasterPassword);
      const int rc = DecodeDocument(damaged, list);
      if (at == 4) {
        EXPECT_NE(rc, kOpenOk);
      } else {
        EXPECT_EQ(rc, kOpenFormatError) << "byte " << at << " ^ " << int{flip};
      }
      EXPECT_TRUE(Untouched(list)) << at;
    }
  }
  for (std::size_t size = 0; size < file.size(); ++size) {
    TPassList list = Bystander(original.MasterPassword);
    EXPECT_EQ(DecodeDocument(std::span(file).first(size), list), kOpenFormatError) << size;
    EXPECT_TRUE(Untouched(list));
  }
}

// The readable header is sealed with the items: a hint or a user name changed by someone who
// also makes the checksum match is still refused, as damage, and nothing reaches the list.
TEST(StrongDocument, AChangedHintOrUserNameIsRefusedEvenWithItsChecksumRemade) {
  const TPassList list = Sample();
  ASSERT_FALSE(list.PassHint.empty());
  ASSERT_FALSE(list.UserName.empty());
  const auto at = StrongLayoutOf(Encode(list));
  const std::size_t hintAt = 6;
  const std::size_t userAt = hintAt + list.PassHint.size() + 1;
  for (std::size_t field : {hintAt, userAt}) {
    Bytes crafted = Encode(list);
    crafted[field] ^= 0x01;
    Reseal(crafted, at);
    TPassList reader = Bystander(list.MasterPassword);
    EXPECT_EQ(DecodeDocument(crafted, reader), kOpenFormatError) << field;
    EXPECT_TRUE(Untouched(reader)) << field;
  }
}

// A crafted header cannot make an open take more memory or time than the caps allow, even with
// its checksum made to match: it is refused before the derivation runs, before any memory the
// header asks for is taken.
TEST(StrongDocument, CostCapsHoldAgainstCraftedHeaders) {
  const TPassList list = Sample();
  const auto at = StrongLayoutOf(Encode(list));
  struct Case {
    const char* what;
    std::uint32_t passes, memoryKiB;
    std::uint8_t lanes;
    bool allowed;
  };
  const Case cases[] = {
      {"memory over the cap", 1, kMaxStrongMemoryKiB + 1, 1, false},
      {"memory of 4 GiB", 1, 0xFFFFFFFF, 1, false},
      {"passes over the cap", kMaxStrongPasses + 1, 8, 1, false},
      {"no pass", 0, 8, 1, false},
      {"work over the cap", kMaxStrongWork / kMaxStrongMemoryKiB + 1, kMaxStrongMemoryKiB, 1,
       false},
      {"no lane", 1, 8, 0, false},
      {"lanes over the cap", 1, 1024, kMaxStrongLanes + 1, false},
      {"less than 8 KiB a lane", 1, 31, 4, false},
      {"cheap but allowed", 2, 16, 2, true},
  };
  // The file itself and the list's bookkeeping take a few hundred bytes.
  constexpr std::size_t kSmall = 4096;
  for (const Case& c : cases) {
    Bytes crafted = Encode(list);
    CraftCosts(crafted, c.passes, c.memoryKiB, c.lanes);
    TPassList reader = Bystander(list.MasterPassword);
    gLargestAllocation = 0;
    // Allowed costs other than those the file was made with give another key: the password
    // check tells it as a wrong password.
    EXPECT_EQ(DecodeDocument(crafted, reader), c.allowed ? kOpenWrongPassword : kOpenFormatError)
        << c.what;
    // A refused header got nothing of what it asked for; an allowed one its memory and no more.
    EXPECT_LE(gLargestAllocation.load(), c.allowed ? std::size_t{c.memoryKiB} * 1024 : kSmall)
        << c.what;
    EXPECT_EQ(StrongCostsAllowed({c.passes, c.memoryKiB, c.lanes}), c.allowed) << c.what;
  }
  EXPECT_TRUE(StrongCostsAllowed(kDefaultStrongCosts));
  // The caps leave room for about five times the default work.
  EXPECT_TRUE(StrongCostsAllowed(
      {5 * kDefaultStrongCosts.passes, kDefaultStrongCosts.memoryKiB, kDefaultStrongCosts.lanes}));
  for (std::size_t field : {at.kdfAt, at.cipherAt}) {
    Bytes crafted = Encode(list);
    crafted[field] = 2;  // an algorithm this program does not know
    Reseal(crafted, at);
    TPassList reader = Bystander(list.MasterPassword);
    EXPECT_EQ(DecodeDocument(crafted, reader), kOpenFormatError) << field;
  }
}

// A derivation that finds too little memory is no damage: the open says so, the list stays as it
// was, and the same file opens once the memory is there.
TEST(StrongDocument, TooLittleMemoryIsToldApartFromDamage) {
  TPassList list = Sample();
  list.StrongCosts = {1, 64, 1};
  Bytes file = Encode(list);
  CraftCosts(file, 1, kMaxStrongMemoryKiB, 1);
  TPassList reader = Bystander(list.MasterPassword);
  gRefusedAbove = std::size_t{64} << 20;
  const int rc = DecodeDocument(file, reader);
  gRefusedAbove = SIZE_MAX;
  EXPECT_EQ(rc, kOpenOutOfMemory);
  EXPECT_TRUE(Untouched(reader));

  // The same, at the costs the file was made with, opens.
  CraftCosts(file, 1, 64, 1);
  gRefusedAbove = std::size_t{64} << 20;
  EXPECT_EQ(DecodeDocument(file, reader), kOpenOk);
  gRefusedAbove = SIZE_MAX;
}

class FailingCipher final : public crypto::AeadCipher {
 public:
  bool Seal(std::span<const std::uint8_t, crypto::kAeadKeySize>,
            std::span<const std::uint8_t, crypto::kAeadNonceSize>, std::span<const std::uint8_t>,
            std::span<const std::uint8_t>, std::vector<std::uint8_t>&) override {
    return false;
  }
  bool Open(std::span<const std::uint8_t, crypto::kAeadKeySize>,
            std::span<const std::uint8_t, crypto::kAeadNonceSize>, std::span<const std::uint8_t>,
            std::span<const std::uint8_t>, std::vector<std::uint8_t>&) override {
    return false;
  }
};

TEST(StrongDocument, SavingFailsWholeWhenAServiceFails) {
  TPassList list = Sample();
  SeededRandom random;
  FailingCipher cipher;
  Bytes out;
  EXPECT_FALSE(EncodeStrongDocument(list, random, cipher, out));
  random.failing = true;
  EXPECT_FALSE(EncodeStrongDocument(list, random, crypto::SystemCipher(), out));
  list.StrongCosts = {kMaxStrongPasses + 1, 8, 1};
  SeededRandom working;
  EXPECT_FALSE(EncodeStrongDocument(list, working, crypto::SystemCipher(), out));
}

// A strong document written once, natively, with libcrypto: the Windows build reads it with CNG.
TEST(StrongDocument, OpensTheStoredVector) {
  std::ifstream in(VectorPath("strong_sample.kvl"), std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_FALSE(file.empty());
  TPassList list;
  list.MasterPassword = "Correct horse";
  ASSERT_EQ(DecodeDocument(file, list), kOpenOk);
  EXPECT_TRUE(SameDocument(Sample(), list));
}

}  // namespace
}  // namespace kvl

// Records the largest request, and refuses those above gRefusedAbove as a full memory would.
void kvl::test::OnAllocation(std::size_t size) {
  if (size > kvl::gRefusedAbove.load(std::memory_order_relaxed)) throw std::bad_alloc();
  std::size_t largest = kvl::gLargestAllocation.load(std::memory_order_relaxed);
  while (size > largest &&
         !kvl::gLargestAllocation.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
  }
}
