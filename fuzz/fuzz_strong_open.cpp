// Feeds arbitrary files to the strong document reader.
//
// Input: byte 0 picks the cipher (even: the system's AES-256-GCM; odd: a see-through cipher
// whose tag is 16 zero bytes, so that the fuzzer reaches the parser of the sealed content), byte 1
// is the length of the master password to try, then the password bytes, then the file.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/document_format.h"
#include "core/strong_format.h"
#include "fuzz_support.h"
#include "support/fake_services.h"

namespace {

using kvl::TPassItem;
using kvl::TPassList;
namespace crypto = kvl::crypto;

// Acts as a cipher that ignores key, nonce and associated data and leaves the content readable.
// This lets mutated bytes reach the parser of the sealed part, which real authentication would
// reject first.
class SeeThroughCipher final : public crypto::AeadCipher {
 public:
  bool Seal(std::span<const std::uint8_t, crypto::kAeadKeySize>,
            std::span<const std::uint8_t, crypto::kAeadNonceSize>, std::span<const std::uint8_t>,
            std::span<const std::uint8_t> plain, std::vector<std::uint8_t>& sealed) override {
    sealed.assign(plain.begin(), plain.end());
    // Appends kAeadTagSize zero bytes as the tag, so Open accepts exactly what Seal produced.
    sealed.resize(plain.size() + crypto::kAeadTagSize, 0);
    return true;
  }
  bool Open(std::span<const std::uint8_t, crypto::kAeadKeySize>,
            std::span<const std::uint8_t, crypto::kAeadNonceSize>, std::span<const std::uint8_t>,
            std::span<const std::uint8_t> sealed, std::vector<std::uint8_t>& plain) override {
    plain.clear();
    // Input too short to hold a tag fails, as a real open of truncated data would.
    if (sealed.size() < crypto::kAeadTagSize) return false;
    const auto tag = sealed.last(crypto::kAeadTagSize);
    // A nonzero tag byte counts as failed authentication, so tag mutations exercise the
    // wrong-password path.
    if (std::any_of(tag.begin(), tag.end(), [](std::uint8_t b) { return b != 0; })) return false;
    plain.assign(sealed.begin(), sealed.end() - crypto::kAeadTagSize);
    return true;
  }
};

// Only the selector's low bit counts. The static instance keeps the returned reference valid
// across calls.
crypto::AeadCipher& CipherOf(std::uint8_t selector) {
  static SeeThroughCipher seeThrough;
  return selector % 2 ? seeThrough : crypto::SystemCipher();
}

// --- Seeds -------------------------------------------------------------------------------------

TPassItem Item(std::string title, std::string user, std::string password, std::string comment,
               int year = 2024, int month = 5, int day = 17) {
  TPassItem item;
  item.Title = std::move(title);
  item.User = std::move(user);
  item.Password = std::move(password);
  item.Comment = std::move(comment);
  item.Modified = kvl::EncodeDate(year, month, day);
  return item;
}

// Lays the input out as LLVMFuzzerTestOneInput reads it: selector, password length, password,
// file. The fixed seed makes every seed file come out the same on each run, and a failed encode
// aborts rather than writing a broken seed.
std::vector<std::uint8_t> Input(std::uint8_t selector, const std::string& password,
                                const TPassList& list) {
  kvl::test::SeededRandom random(11);
  std::vector<std::uint8_t> file;
  if (!kvl::EncodeStrongDocument(list, random, CipherOf(selector), file)) std::abort();
  std::vector<std::uint8_t> input{selector, static_cast<std::uint8_t>(password.size())};
  input.insert(input.end(), password.begin(), password.end());
  input.insert(input.end(), file.begin(), file.end());
  return input;
}

void WriteSeeds(const std::string& folder) {
  using kvl::fuzz::WriteSeed;
  TPassList list;
  list.MasterPassword = "Tr0ub4dor&3";
  list.UserName = "Ada Writer";
  list.PassHint = "the usual one";
  list.Format = kvl::DocumentFormat::kStrong;
  list.StrongCosts = {1, 8, 1};
  for (std::uint8_t selector : {0, 1}) {
    const std::string suffix = selector ? "_see_through" : "_aes_gcm";
    WriteSeed(folder, "empty" + suffix, Input(selector, list.MasterPassword, list));
    // The file is sealed under the right password, but the input carries a different one, so
    // decoding takes the wrong-password path.
    WriteSeed(folder, "wrong_password" + suffix, Input(selector, "Tr0ub4dor&4", list));
  }
  // Seeds titles that differ only in case, an all-empty item, texts 255 bytes long and extreme
  // dates.
  list.AddItems({Item("mail", "a", "1", ""), Item("MAIL", "b", "2", ""), Item("", "", "", ""),
                 Item(std::string(255, 'a'), std::string(255, 'b'), std::string(255, 'c'),
                      std::string(255, 'd'), 9999, 12, 31),
                 Item("epoch", "u", "p", "", 1899, 12, 30)});
  list.NeedCheck = false;
  WriteSeed(folder, "items_see_through", Input(1, list.MasterPassword, list));
  WriteSeed(folder, "items_aes_gcm", Input(0, list.MasterPassword, list));
}

}  // namespace

// With KVL_FUZZ_SEEDS set, this writes the seeds and exits instead of fuzzing.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return kvl::fuzz::WriteSeedsWhenAsked(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Fewer than two bytes hold no selector and no length.
  if (size < 2) return 0;
  crypto::AeadCipher& cipher = CipherOf(data[0]);
  // The length is clamped to the bytes left. Example: with size 5 and data[1] 200, the password is
  // 3 bytes and the file is empty.
  const std::size_t passwordLen = std::min<std::size_t>(data[1], size - 2);
  const std::span<const std::uint8_t> file(data + 2 + passwordLen, size - 2 - passwordLen);

  TPassList list;
  list.MasterPassword.assign(reinterpret_cast<const char*>(data + 2), passwordLen);
  // Filled in beforehand so a failed open can be checked for leaving the list untouched.
  list.UserName = "before";
  list.AddItem(Item("kept", "user", "secret", "note"));

  const int rc = kvl::DecodeStrongDocument(file, cipher, list);
  // Any other result code is an invariant failure.
  KVL_FUZZ_CHECK(rc == kvl::kOpenOk || rc == kvl::kOpenFormatError ||
                 rc == kvl::kOpenWrongPassword);
  if (rc != kvl::kOpenOk) {
    // Nothing half-decoded reaches the list.
    KVL_FUZZ_CHECK(list.UserName == "before" && list.Format == kvl::DocumentFormat::kClassic);
    KVL_FUZZ_CHECK(list.ItemCount() == 1 &&
                   *list.GetItem(1) == Item("kept", "user", "secret", "note"));
    return 0;
  }
  // The header readers agree with the reader, and what opened survives a save and an open.
  KVL_FUZZ_CHECK(kvl::DecodeUserName(file) == list.UserName);
  KVL_FUZZ_CHECK(kvl::DecodePassHint(file) == list.PassHint);
  KVL_FUZZ_CHECK(list.Format == kvl::DocumentFormat::kStrong);
  KVL_FUZZ_CHECK(kvl::StrongCostsAllowed(list.StrongCosts));
  // Items must come out in title order: no title may rank below the one before it.
  for (int i = 1; i <= list.ItemCount(); ++i) {
    if (i > 1) KVL_FUZZ_CHECK(!kvl::TitleLess(list.GetItem(i)->Title, list.GetItem(i - 1)->Title));
  }
  kvl::test::SeededRandom random(3);
  std::vector<std::uint8_t> again;
  // Encoding with the same cipher must succeed unless a text exceeds kShortTextMax; the checks
  // below prove that case.
  if (!kvl::EncodeStrongDocument(list, random, cipher, again)) {
    // Only a version-5 document's Windows-1252 texts can come out longer than 255 bytes of UTF-8,
    // which version 6 cannot store.
    bool tooLong = list.MasterPassword.size() > kvl::kShortTextMax ||
                   list.UserName.size() > kvl::kShortTextMax ||
                   list.PassHint.size() > kvl::kShortTextMax;
    for (int i = 1; i <= list.ItemCount(); ++i) {
      const TPassItem& item = *list.GetItem(i);
      for (const std::string* text : {&item.Title, &item.User, &item.Password, &item.Comment}) {
        tooLong = tooLong || text->size() > kvl::kShortTextMax;
      }
    }
    KVL_FUZZ_CHECK(tooLong);
    return 0;
  }
  // Starts from a fresh list holding only the password. SameDocument then compares the user name,
  // hint, NeedCheck and items, taking items with equal title rank in any order.
  TPassList reopened;
  reopened.MasterPassword = list.MasterPassword;
  KVL_FUZZ_CHECK(kvl::DecodeStrongDocument(again, cipher, reopened) == kvl::kOpenOk);
  KVL_FUZZ_CHECK(kvl::fuzz::SameDocument(list, reopened));
  return 0;
}
