// Builds a document from the input, saves it with a seeded random source, opens it with the same
// password and requires the same content back.
//
// Input, read front to back (a byte past the end reads as 0):
//   flags         bit 0: NeedCheck; bit 1: the random source breaks, at the fill call given by
//                 the next byte (1 to 4)
//   password      length byte (2 + b % 254 bytes), then the bytes
//   hint, user    texts
//   seed          4 bytes for the random source
//   items         until the input ends: title, user, password, comment (texts), year (2 bytes),
//                 month, day, time of day (one byte; see ModifiedOf)
// A text is a length byte, plus a second one added to it when the first is 255, so that texts
// longer than a document can hold (which a save cuts to 255 bytes) are made too.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "core/dates.h"
#include "core/document_format.h"
#include "core/pass_list.h"
#include "core/services.h"
#include "fuzz_support.h"

namespace {

using kvl::TPassItem;
using kvl::TPassList;

class InputReader {
 public:
  InputReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool AtEnd() const { return pos_ >= size_; }
  std::uint8_t U8() { return pos_ < size_ ? data_[pos_++] : 0; }
  std::uint16_t U16() { return static_cast<std::uint16_t>(U8() | U8() << 8); }
  std::uint32_t U32() { return std::uint32_t{U16()} | std::uint32_t{U16()} << 16; }
  std::string Bytes(std::size_t n) {
    std::string s;
    while (s.size() < n && !AtEnd()) s.push_back(static_cast<char>(U8()));
    return s;
  }
  std::string Text() {
    std::size_t len = U8();
    if (len == 255) len += U8();
    return Bytes(len);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
};

// A random source that fails from its breakAt-th fill on (0: never).
class BreakingRandom final : public kvl::RandomSource {
 public:
  BreakingRandom(std::uint32_t seed, int breakAt) : engine_(seed), breakAt_(breakAt) {}
  bool broke = false;
  bool Fill(std::uint8_t* data, std::size_t size) override {
    if (breakAt_ != 0 && ++calls_ >= breakAt_) {
      broke = true;
      return false;
    }
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(engine_());
    return true;
  }

 private:
  std::mt19937 engine_;
  int breakAt_;
  int calls_ = 0;
};

int DaysInMonth(int year, int month) {
  int day = 28;
  while (kvl::IsValidDate(year, month, day + 1)) ++day;
  return day;
}

// The item's time stamp for a calendar day and a time byte: 0 is midnight, up to 239 a time of
// day, and the rest values that hold no date, which a save writes as the day number 0.
double ModifiedOf(double day, std::uint8_t time, bool& holdsDate) {
  holdsDate = time < 240;
  if (holdsDate) {
    const double fraction = time / 240.0;
    // Before day 0 the time of day counts away from zero, as the platform's date-time type has it.
    return day >= 0 ? day + fraction : day - fraction;
  }
  static constexpr double kNoDate[] = {std::numeric_limits<double>::quiet_NaN(),
                                       std::numeric_limits<double>::infinity(),
                                       -std::numeric_limits<double>::infinity(),
                                       1e300,
                                       -1e300,
                                       2958466.0,
                                       -693594.0,
                                       3e9,
                                       -3e9};
  return kNoDate[(time - 240) % std::size(kNoDate)];
}

// The bytes a text takes in a classic document (Windows-1252, one a character).
std::size_t Stored(const std::string& utf8) {
  std::string bytes;
  kvl::Utf8ToBytes(utf8, bytes);
  return bytes.size();
}

std::size_t ExpectedSize(const TPassList& list) {
  std::size_t size = 5 + 1 + Stored(list.PassHint) + 5 + 1 + Stored(list.UserName) + 1 + 4;
  for (int i = 1; i <= list.ItemCount(); ++i) {
    const TPassItem& item = *list.GetItem(i);
    const std::size_t total =
        Stored(item.Title) + Stored(item.User) + Stored(item.Password) + Stored(item.Comment);
    size += 8 + kvl::kBlockSize * kvl::BlockCount(total);
  }
  return size;
}

// --- Seeds -------------------------------------------------------------------------------------

class InputWriter {
 public:
  std::vector<std::uint8_t> bytes;
  void U8(std::uint8_t v) { bytes.push_back(v); }
  void U16(std::uint16_t v) {
    U8(static_cast<std::uint8_t>(v));
    U8(static_cast<std::uint8_t>(v >> 8));
  }
  void Text(const std::string& s) {
    U8(static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 255)));
    if (s.size() >= 255) U8(static_cast<std::uint8_t>(s.size() - 255));
    bytes.insert(bytes.end(), s.begin(), s.end());
  }
  void Header(std::uint8_t flags, const std::string& password, const std::string& hint,
              const std::string& user) {
    U8(flags);
    if (flags & 2) U8(0);
    U8(static_cast<std::uint8_t>(password.size() - 2));
    bytes.insert(bytes.end(), password.begin(), password.end());
    Text(hint);
    Text(user);
    U16(0x1234);
    U16(0x5678);
  }
  void Item(const std::string& title, std::size_t textBytes, int year, int month, int day,
            std::uint8_t time = 0) {
    Text(title);
    Text(std::string(textBytes / 3, 'u'));
    Text(std::string(textBytes / 3, 'p'));
    Text(std::string(textBytes - 2 * (textBytes / 3), 'c'));
    U16(static_cast<std::uint16_t>(year - 1));
    U8(static_cast<std::uint8_t>(month - 1));
    U8(static_cast<std::uint8_t>(day - 1));
    U8(time);
  }
};

void WriteSeeds(const std::string& folder) {
  using kvl::fuzz::WriteSeed;
  {
    InputWriter w;
    w.Header(1, "pw", "", "");
    WriteSeed(folder, "empty_checked", w.bytes);
  }
  {
    InputWriter w;
    w.Header(0, "Tr0ub4dor&3", "hint", "Ada");
    WriteSeed(folder, "empty_unchecked", w.bytes);
  }
  {
    InputWriter w;
    w.Header(1, "Tr0ub4dor&3", "the usual one", "Ada Writer");
    for (std::size_t total : {0u, 1u, 35u, 36u, 37u, 72u, 73u}) {
      w.Item("item " + std::to_string(total), total, 2024, 5, 17);
    }
    WriteSeed(folder, "block_sizes", w.bytes);
  }
  {
    InputWriter w;
    w.Header(1, "z7\xe4", "", "");
    for (const char* title : {"mail", "MAIL", "Mail", "mailbox", "\xe4rger", "mail", "", "["}) {
      w.Item(title, 5, 2020, 1, 1);
    }
    WriteSeed(folder, "equal_titles", w.bytes);
  }
  {
    InputWriter w;
    w.Header(1, "dates!", "", "");
    w.Item("first", 3, 1, 1, 1, 100);
    w.Item("last", 3, 9999, 12, 31, 239);
    w.Item("leap", 3, 2024, 2, 29);
    w.Item("before day 0", 3, 1899, 12, 29, 60);
    w.Item("day 0", 3, 1899, 12, 30, 120);
    for (std::uint8_t time = 240; time < 249; ++time) w.Item("no date", 3, 2000, 1, 1, time);
    WriteSeed(folder, "dates", w.bytes);
  }
  {
    InputWriter w;
    w.Header(0, std::string(255, 'k'), std::string(300, 'H'), std::string(255, 'N'));
    w.Item(std::string(260, 'T'), 600, 2001, 9, 9);
    WriteSeed(folder, "overlong_texts", w.bytes);
  }
  {
    InputWriter w;
    w.Header(3, "pw", "", "");
    for (int i = 0; i < 40; ++i) w.Item("t" + std::to_string(i % 7), 10, 2010, 3, 3);
    WriteSeed(folder, "random_source_breaks", w.bytes);
  }
  for (std::uint8_t len = 0; len < 8; ++len) {
    InputWriter w;
    w.Header(len & 1, std::string(2 + len * 30, static_cast<char>('A' + len)), "", "");
    for (int i = 0; i < len; ++i)
      w.Item(std::string(1, static_cast<char>('z' - i)), 7u * i, 1990 + i, 1 + i, 1 + i);
    WriteSeed(folder, "passwords_" + std::to_string(len), w.bytes);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  return kvl::fuzz::WriteSeedsWhenAsked(WriteSeeds);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InputReader in(data, size);
  const std::uint8_t flags = in.U8();
  const int breakAt = flags & 2 ? 1 + in.U8() % 4 : 0;

  TPassList source;    // what the user has
  TPassList expected;  // what a document can keep of it
  source.NeedCheck = expected.NeedCheck = (flags & 1) != 0;
  // Texts are UTF-8 inside; the fuzzer's bytes are Windows-1252, which a classic document keeps
  // byte for byte, cut to 255 of them.
  const std::string password = in.Bytes(2 + in.U8() % 254);
  if (password.size() < kvl::kMinMasterPassword) return 0;
  source.MasterPassword = expected.MasterPassword = kvl::BytesToUtf8(password);
  auto text = [&in](std::string& given, std::string& kept) {
    const std::string bytes = in.Text();
    given = kvl::BytesToUtf8(bytes);
    kept = kvl::BytesToUtf8(std::string_view(bytes).substr(0, kvl::kShortTextMax));
  };
  text(source.PassHint, expected.PassHint);
  text(source.UserName, expected.UserName);
  BreakingRandom random(in.U32(), breakAt);

  while (!in.AtEnd()) {
    TPassItem item;
    TPassItem kept;
    text(item.Title, kept.Title);
    text(item.User, kept.User);
    text(item.Password, kept.Password);
    text(item.Comment, kept.Comment);
    const int year = 1 + in.U16() % 9999;
    const int month = 1 + in.U8() % 12;
    const int day = 1 + in.U8() % DaysInMonth(year, month);
    bool holdsDate = false;
    item.Modified = ModifiedOf(kvl::EncodeDate(year, month, day), in.U8(), holdsDate);

    kept.Modified = holdsDate ? kvl::EncodeDate(year, month, day) : 0.0;
    source.AddItem(std::move(item));
    expected.AddItem(std::move(kept));
  }

  std::vector<std::uint8_t> file;
  const bool saved = kvl::EncodeDocument(source, random, file);
  // A save fails exactly when the random source did.
  KVL_FUZZ_CHECK(saved == !random.broke);
  if (!saved) return 0;

  KVL_FUZZ_CHECK(file.size() == ExpectedSize(expected));
  KVL_FUZZ_CHECK(kvl::DecodeUserName(file) == expected.UserName);
  KVL_FUZZ_CHECK(kvl::DecodePassHint(file) == expected.PassHint);

  TPassList opened;
  opened.MasterPassword = source.MasterPassword;
  TPassItem leftover;
  leftover.Title = "left over from before";
  opened.AddItem(leftover);
  KVL_FUZZ_CHECK(kvl::DecodeDocument(file, opened) == kvl::kOpenOk);
  KVL_FUZZ_CHECK(kvl::fuzz::SameDocument(opened, expected));
  return 0;
}
