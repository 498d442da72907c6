// Feeds arbitrary files to the document reader and the header readers.
//
// Input: byte 0 is the length of the master password to try (so that the lengths 0 and 1, which
// no document can carry, are tried too), then the password bytes, then the file.
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "core/dates.h"
#include "core/document_format.h"
#include "core/pass_list.h"
#include "fuzz_support.h"
#include "support/fake_services.h"

namespace {

using kvl::TPassItem;
using kvl::TPassList;

// The item count as the header states it; only called on a file that opened.
std::int32_t HeaderCount(std::span<const std::uint8_t> file) {
  const std::size_t hintLen = file[5];
  const std::size_t nameLen = file[hintLen + 11];
  const std::size_t at = hintLen + nameLen + 13;
  return static_cast<std::int32_t>(std::uint32_t{file[at]} | std::uint32_t{file[at + 1]} << 8 |
                                   std::uint32_t{file[at + 2]} << 16 |
                                   std::uint32_t{file[at + 3]} << 24);
}

bool IsCalendarDay(double modified) {
  const kvl::CalendarDate d = kvl::DecodeDate(modified);
  return kvl::IsValidDate(d.Year, d.Month, d.Day) &&
         kvl::EncodeDate(d.Year, d.Month, d.Day) == modified;
}

// The bytes a text read from a classic document took there (Windows-1252, one a character).
std::size_t StoredSize(const std::string& utf8) {
  std::string bytes;
  KVL_FUZZ_CHECK(kvl::Utf8ToBytes(utf8, bytes).status == kvl::TextConversion::kOk);
  return bytes.size();
}

void CheckOpenedDocument(std::span<const std::uint8_t> file, const TPassList& list) {
  const std::int32_t count = HeaderCount(file);
  KVL_FUZZ_CHECK(list.ItemCount() == std::max(count, 0));
  for (int i = 1; i <= list.ItemCount(); ++i) {
    const TPassItem& item = *list.GetItem(i);
    if (i > 1) KVL_FUZZ_CHECK(!kvl::TitleLess(item.Title, list.GetItem(i - 1)->Title));
    for (const std::string* text : {&item.Title, &item.User, &item.Password, &item.Comment}) {
      KVL_FUZZ_CHECK(StoredSize(*text) <= kvl::kShortTextMax);
    }
    KVL_FUZZ_CHECK(IsCalendarDay(item.Modified));
  }
  KVL_FUZZ_CHECK(StoredSize(list.UserName) <= kvl::kShortTextMax);
  KVL_FUZZ_CHECK(StoredSize(list.PassHint) <= kvl::kShortTextMax);

  // Whatever opened must survive a save and an open unchanged, and the save is never longer
  // than the file it came from (which may carry bytes past its last item).
  kvl::test::SeededRandom random(count);
  std::vector<std::uint8_t> again;
  KVL_FUZZ_CHECK(kvl::EncodeDocument(list, random, again));
  KVL_FUZZ_CHECK(again.size() <= file.size());
  TPassList reopened;
  reopened.MasterPassword = list.MasterPassword;
  KVL_FUZZ_CHECK(kvl::DecodeDocument(again, reopened) == kvl::kOpenOk);
  KVL_FUZZ_CHECK(kvl::fuzz::SameDocument(list, reopened));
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

std::vector<std::uint8_t> Input(const std::string& password,
                                const std::vector<std::uint8_t>& file) {
  std::vector<std::uint8_t> input;
  input.push_back(static_cast<std::uint8_t>(password.size()));
  input.insert(input.end(), password.begin(), password.end());
  input.insert(input.end(), file.begin(), file.end());
  return input;
}

std::vector<std::uint8_t> Encode(const TPassList& list) {
  kvl::test::SeededRandom random(11);
  std::vector<std::uint8_t> file;
  if (!kvl::EncodeDocument(list, random, file)) std::abort();
  return file;
}

std::vector<std::uint8_t> ReadVector(const std::string& name) {
  std::ifstream in(std::string(KVL_VECTORS_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteSeeds(const std::string& folder) {
  using kvl::fuzz::WriteSeed;
  const std::string pw = "Tr0ub4dor&3";

  TPassList list;
  list.MasterPassword = pw;
  list.UserName = "Ada Writer";
  list.PassHint = "the usual one";
  WriteSeed(folder, "empty_checked", Input(pw, Encode(list)));
  list.NeedCheck = false;
  WriteSeed(folder, "empty_unchecked", Input(pw, Encode(list)));
  list.NeedCheck = true;

  list.AddItem(Item("", "", "", ""));
  WriteSeed(folder, "one_empty_item", Input(pw, Encode(list)));
  list.InitItems();

  // Texts filling 1, 35, 36, 37, 72, 73 and 1020 bytes: one block, exactly full, one over.
  for (std::size_t total : {1u, 35u, 36u, 37u, 72u, 73u, 1020u}) {
    const std::size_t part = total / 4;
    list.AddItem(Item(std::string(total - 3 * part, 'T'), std::string(part, 'u'),
                      std::string(part, 'p'), std::string(part, 'c')));
  }
  WriteSeed(folder, "block_sizes", Input(pw, Encode(list)));
  list.InitItems();

  list.AddItems({Item("mail", "a", "1", ""), Item("MAIL", "b", "2", ""), Item("Mail", "c", "3", ""),
                 Item("mailbox", "d", "4", ""), Item("\xc3\xa4rger", "e", "5", ""),
                 Item("zz", "f", "6", "")});
  WriteSeed(folder, "title_order", Input(pw, Encode(list)));
  list.InitItems();

  list.AddItems(
      {Item("first day", "u", "p", "", 1, 1, 1), Item("last day", "u", "p", "", 9999, 12, 31),
       Item("leap day", "u", "p", "", 2024, 2, 29), Item("epoch", "u", "p", "", 1899, 12, 30)});
  const auto dated = Encode(list);
  WriteSeed(folder, "dates", Input(pw, dated));
  WriteSeed(folder, "wrong_password", Input("Tr0ub4dor&4", dated));
  WriteSeed(folder, "password_empty", Input("", dated));
  WriteSeed(folder, "password_one_byte", Input("T", dated));
  WriteSeed(folder, "truncated", Input(pw, {dated.begin(), dated.end() - 20}));
  auto trailing = dated;
  trailing.insert(trailing.end(), {1, 2, 3});
  WriteSeed(folder, "trailing_bytes", Input(pw, trailing));
  list.InitItems();

  list.MasterPassword = std::string(255, 'k');
  list.UserName = std::string(255, 'N');
  list.PassHint = std::string(255, 'H');
  list.AddItem(Item(std::string(255, 'a'), std::string(255, 'b'), std::string(255, 'c'),
                    std::string(255, 'd')));
  WriteSeed(folder, "longest_texts", Input(list.MasterPassword, Encode(list)));

  // Small damaged headers, so the fuzzer starts next to each rule of the reader.
  list.MasterPassword = "pw";
  list.UserName = "u";
  list.PassHint = "h";
  list.InitItems();
  list.AddItem(Item("t", "u", "p", "c"));
  const auto small = Encode(list);
  WriteSeed(folder, "small", Input("pw", small));
  const std::size_t flagAt = 7;
  const std::size_t reservedAt = 14;
  const std::size_t countAt = 15;
  const std::size_t monthAt = 21;
  struct Damage {
    const char* name;
    std::size_t at;
    std::uint8_t value;
  };
  for (const Damage& d :
       {Damage{"version_3", 4, 3}, Damage{"version_5", 4, 5}, Damage{"check_flag_2", flagAt, 2},
        Damage{"reserved_1", reservedAt, 1}, Damage{"count_2", countAt, 2},
        Damage{"count_negative", countAt + 3, 0x80}, Damage{"month_13", monthAt, 13},
        Damage{"bad_magic", 0, 'k'}}) {
    auto damaged = small;
    damaged[d.at] = d.value;
    WriteSeed(folder, d.name, Input("pw", damaged));
  }

  WriteSeed(folder, "vector_block_sizes", Input("Kx9#q", ReadVector("block_sizes.kvl")));
  WriteSeed(folder, "vector_title_order", Input("z7\xe4", ReadVector("title_order.kvl")));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return kvl::fuzz::WriteSeedsWhenAsked(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t passwordLen = std::min<std::size_t>(data[0], size - 1);
  const std::span<const std::uint8_t> file(data + 1 + passwordLen, size - 1 - passwordLen);

  // The header readers see only the head of a file; they must answer alike on the whole file.
  const std::string name = kvl::DecodeUserName(file);
  const std::string hint = kvl::DecodePassHint(file);
  const auto head = file.first(std::min(file.size(), kvl::kMaxHeaderSize));
  KVL_FUZZ_CHECK(kvl::DecodeUserName(head) == name);
  KVL_FUZZ_CHECK(kvl::DecodePassHint(head) == hint);

  // A list with content of its own, which only a successful open may replace.
  TPassList list;
  // The password's bytes are those that key the document: its UTF-8 is their Windows-1252 text.
  list.MasterPassword = kvl::BytesToUtf8({reinterpret_cast<const char*>(data + 1), passwordLen});
  list.UserName = "before";
  list.PassHint = "hint before";
  list.NeedCheck = false;
  list.AddItem(Item("kept", "user", "secret", "note"));

  const int rc = kvl::DecodeDocument(file, list);
  KVL_FUZZ_CHECK(rc == kvl::kOpenOk || rc == kvl::kOpenFormatError ||
                 rc == kvl::kOpenWrongPassword || rc == kvl::kOpenNewerVersion ||
                 rc == kvl::kOpenOlderVersion);
  if (rc != kvl::kOpenOk) {
    KVL_FUZZ_CHECK(list.UserName == "before" && list.PassHint == "hint before" && !list.NeedCheck);
    KVL_FUZZ_CHECK(list.ItemCount() == 1 &&
                   *list.GetItem(1) == Item("kept", "user", "secret", "note"));
    return 0;
  }
  KVL_FUZZ_CHECK(passwordLen >= kvl::kMinMasterPassword);
  KVL_FUZZ_CHECK(list.UserName == name && list.PassHint == hint);
  CheckOpenedDocument(file, list);
  return 0;
}
