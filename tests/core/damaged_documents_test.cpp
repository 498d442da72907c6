// Damaged documents: every way of cutting or changing one valid document must give the right
// open result, never a crash, and must leave the list as it was unless the open succeeded.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <set>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "core/dates.h"
#include "core/document_format.h"
#include "core/pass_list.h"
#include "support/allocation_hook.h"
#include "support/fake_services.h"
#include "support/freed_secrets.h"
#include "support/items.h"

namespace kvl {
namespace {

using test::ItemsOf;
using test::MakeItem;

// The largest single allocation so far; see OnAllocation at the end of this file.
std::atomic<std::size_t> gLargestAllocation{0};

using test::MemoryFileSystem;
using test::SeededRandom;

const std::string kFile = "damaged.kvl";
const std::string kPassword = "correct horse";

// Everything an open may replace.
struct ListState {
  std::string user;
  std::string hint;
  bool needCheck = false;
  std::vector<TPassItem> items;
  bool operator==(const ListState&) const = default;
};

ListState StateOf(const TPassList& list) {
  return {list.UserName, list.PassHint, list.NeedCheck, ItemsOf(list)};
}

// One valid document, written by SaveFile, and where its header fields lie.
struct Sample {
  std::vector<std::uint8_t> bytes;
  std::vector<TPassItem> items;  // in title order
  std::string user = "Ada Writer";
  std::string hint = "the usual one";
  std::size_t hintLenAt = 5;
  std::size_t hintAt = 6;
  std::size_t flagAt = 0;
  std::size_t wordsAt = 0;
  std::size_t nameLenAt = 0;
  std::size_t nameAt = 0;
  std::size_t reservedAt = 0;
  std::size_t countAt = 0;
  std::size_t firstItemAt = 0;  // its date: year (2 bytes), month, day
};

const Sample& TheSample() {
  static const Sample sample = [] {
    Sample s;
    TPassList list;
    list.MasterPassword = kPassword;
    list.UserName = s.user;
    list.PassHint = s.hint;
    list.NeedCheck = true;
    list.AddItem(MakeItem("Bank", "ada", "x7!Qp2", "", EncodeDate(2023, 11, 2)));
    list.AddItem(MakeItem("Mail", "ada@example.org", "hunter2", "work", EncodeDate(2024, 3, 1)));
    list.AddItem(
        MakeItem("Router", "admin", std::string(40, 'r'), "closet", EncodeDate(1999, 12, 31)));
    list.AddItem(MakeItem("Shop", "", "", std::string(100, 'c'), EncodeDate(2010, 6, 15)));
    MemoryFileSystem fs;
    SeededRandom random(7);
    if (list.SaveFile(kFile, fs, random) != 0) std::abort();
    s.bytes = fs.files[kFile];
    s.items = ItemsOf(list);
    s.flagAt = s.hintAt + s.hint.size();
    s.wordsAt = s.flagAt + 1;
    s.nameLenAt = s.wordsAt + 4;
    s.nameAt = s.nameLenAt + 1;
    s.reservedAt = s.nameAt + s.user.size();
    s.countAt = s.reservedAt + 1;
    s.firstItemAt = s.countAt + 4;
    return s;
  }();
  return sample;
}

// What opening a (damaged) file into a list that already holds a document gave.
struct Opened {
  int rc = -1;
  ListState before;
  ListState after;
  std::string headerName;  // GetUserName
  std::string headerHint;  // GetPassHint
};

Opened Open(const std::vector<std::uint8_t>& bytes, const std::string& password = kPassword) {
  MemoryFileSystem fs;
  fs.files[kFile] = bytes;
  TPassList list;
  list.MasterPassword = password;
  list.UserName = "someone else";
  list.PassHint = "an older hint";
  list.NeedCheck = false;
  list.AddItem(MakeItem("Existing", "me", "secret", "kept", EncodeDate(2001, 1, 1)));
  Opened o;
  o.before = StateOf(list);
  o.rc = list.OpenFile(kFile, fs);
  o.after = StateOf(list);
  o.headerName = TPassList::GetUserName(kFile, fs);
  o.headerHint = TPassList::GetPassHint(kFile, fs);
  return o;
}

// A failed open leaves the list exactly as it was: never a partly filled list.
void ExpectUnchangedUnlessOpened(const Opened& o, const std::string& what) {
  if (o.rc != kOpenOk) {
    EXPECT_EQ(o.after, o.before) << what << ": rc " << o.rc;
  }
}

std::int32_t CountOf(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return static_cast<std::int32_t>(std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
                                   std::uint32_t{bytes[at + 2]} << 16 |
                                   std::uint32_t{bytes[at + 3]} << 24);
}

void PutCount(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t count) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(count >> (8 * i));
}

TEST(DamagedDocuments, TheUndamagedSampleOpens) {
  const Sample& s = TheSample();
  const Opened o = Open(s.bytes);
  ASSERT_EQ(o.rc, kOpenOk);
  EXPECT_EQ(o.after, (ListState{s.user, s.hint, true, s.items}));
  EXPECT_EQ(o.headerName, s.user);
  EXPECT_EQ(o.headerHint, s.hint);
  // The header fields lie where this test expects them.
  EXPECT_EQ(std::size_t{s.bytes[s.hintLenAt]}, s.hint.size());
  EXPECT_EQ(s.bytes[s.flagAt], 1);
  EXPECT_EQ(std::size_t{s.bytes[s.nameLenAt]}, s.user.size());
  EXPECT_EQ(s.bytes[s.reservedAt], 0);
  EXPECT_EQ(CountOf(s.bytes, s.countAt), 4);
}

TEST(DamagedDocuments, EveryTruncationIsAFormatError) {
  const Sample& s = TheSample();
  const std::size_t hintEnd = s.hintAt + s.hint.size();
  const std::size_t nameEnd = s.nameAt + s.user.size();
  const std::vector<std::string> secrets = {"x7!Qp2", "hunter2", "ada@example.org",
                                            std::string(40, 'r')};
  for (std::size_t size = 0; size < s.bytes.size(); ++size) {
    const std::string what = "cut to " + std::to_string(size) + " bytes";
    const std::vector<std::uint8_t> cut(s.bytes.begin(), s.bytes.begin() + static_cast<long>(size));
    // The items read before the cut are wiped before their memory goes, however the read ends.
    test::FreedSecrets freed(secrets);
    // Even with the right password: a file cut inside or after the check words is still damaged.
    const Opened o = Open(cut);
    EXPECT_EQ(freed.TotalHits(), 0) << what;
    EXPECT_EQ(o.rc, kOpenFormatError) << what;
    ExpectUnchangedUnlessOpened(o, what);
    // The header readers need only their own field.
    EXPECT_EQ(o.headerHint, size >= hintEnd ? s.hint : "") << what;
    EXPECT_EQ(o.headerName, size >= nameEnd ? s.user : "") << what;
  }
}

// Each header byte is given each of its other 255 values.
TEST(DamagedDocuments, EveryValueOfEveryHeaderByte) {
  const Sample& s = TheSample();
  const std::set<int> kOk = {kOpenOk};
  const std::set<int> kFormat = {kOpenFormatError};
  for (std::size_t at = 0; at < s.firstItemAt; ++at) {
    for (int value = 0; value < 256; ++value) {
      if (value == s.bytes[at]) continue;
      std::vector<std::uint8_t> bytes = s.bytes;
      bytes[at] = static_cast<std::uint8_t>(value);
      const std::string what = "byte " + std::to_string(at) + " = " + std::to_string(value);

      std::set<int> allowed;
      bool headerIntact = true;  // both header texts still read as before
      std::string hint = s.hint;
      std::string user = s.user;
      bool needCheck = true;
      int itemCount = static_cast<int>(s.items.size());
      if (at < 4) {
        allowed = kFormat;
        headerIntact = false;
        hint = user = "";
      } else if (at == 4 && (value == kStrongDocumentVersion || value == kStrongCodePageVersion)) {
        // A classic body read as the strong format is damage; the header readers then read the
        // strong layout, whose texts need not mean anything here.
        allowed = kFormat;
        headerIntact = false;
      } else if (at == 4) {
        allowed = {value > kDocumentVersion ? kOpenNewerVersion : kOpenOlderVersion};
        headerIntact = false;
        hint = user = "";
      } else if (at == s.hintLenAt) {
        // The fields after the hint move: what they then hold decides, and a damage that happens
        // to read as valid cannot be told from a real document.
        allowed = {kOpenOk, kOpenFormatError, kOpenWrongPassword};
        headerIntact = false;
      } else if (at < s.flagAt) {
        allowed = kOk;
        hint[at - s.hintAt] = static_cast<char>(value ^ s.hint.size());
      } else if (at == s.flagAt) {
        allowed = value == 0 ? kOk : kFormat;
        needCheck = false;
      } else if (at < s.nameLenAt) {
        allowed = {kOpenWrongPassword};
      } else if (at == s.nameLenAt) {
        allowed = {kOpenOk, kOpenFormatError};  // as for the hint length; the password is checked
        headerIntact = false;
      } else if (at < s.reservedAt) {
        allowed = kOk;
        user[at - s.nameAt] = static_cast<char>(value ^ s.user.size());
      } else if (at == s.reservedAt) {
        allowed = kFormat;
      } else {
        // A count below the real one reads only that many items; a count of 0 or less none.
        const std::int32_t count = CountOf(bytes, s.countAt);
        itemCount = std::max(count, 0);
        allowed = count <= static_cast<std::int32_t>(s.items.size()) ? kOk : kFormat;
      }

      // A classic header's bytes are Windows-1252: they come back as UTF-8.
      hint = BytesToUtf8(hint);
      user = BytesToUtf8(user);
      const Opened o = Open(bytes);
      EXPECT_TRUE(allowed.count(o.rc)) << what << ": rc " << o.rc;
      ExpectUnchangedUnlessOpened(o, what);
      if (headerIntact) {
        EXPECT_EQ(o.headerHint, hint) << what;
        EXPECT_EQ(o.headerName, user) << what;
      } else if (at < 4 ||
                 (at == 4 && value != kStrongDocumentVersion && value != kStrongCodePageVersion)) {
        EXPECT_EQ(o.headerHint, "") << what;
        EXPECT_EQ(o.headerName, "") << what;
      }
      if (o.rc == kOpenOk && headerIntact) {
        EXPECT_EQ(o.after.hint, hint) << what;
        EXPECT_EQ(o.after.user, user) << what;
        EXPECT_EQ(o.after.needCheck, needCheck) << what;
        EXPECT_EQ(o.after.items.size(), static_cast<std::size_t>(itemCount)) << what;
      }
    }
  }
}

// Named damages, each on one field of the sample.
TEST(DamagedDocuments, NamedDamages) {
  const Sample& s = TheSample();
  using Bytes = std::vector<std::uint8_t>;
  auto setByte = [](std::size_t at, std::uint8_t v) { return [=](Bytes& b) { b[at] = v; }; };
  auto setCount = [&s](std::uint32_t c) {
    return [&s, c](Bytes& b) { PutCount(b, s.countAt, c); };
  };
  // The first item in the file, whichever of the sample's items that is.
  auto setDate = [&s](int year, int month, int day) {
    return [&s, year, month, day](Bytes& b) {
      b[s.firstItemAt] = static_cast<std::uint8_t>(year);
      b[s.firstItemAt + 1] = static_cast<std::uint8_t>(year >> 8);
      b[s.firstItemAt + 2] = static_cast<std::uint8_t>(month);
      b[s.firstItemAt + 3] = static_cast<std::uint8_t>(day);
    };
  };
  struct Case {
    const char* name;
    std::function<void(Bytes&)> damage;
    int rc;
    int items;            // item count after a successful open
    bool headerReadable;  // GetUserName and GetPassHint still give the texts
    double dated = -1;    // after a successful open, some item carries this date
    std::string password = kPassword;
  };
  const Case cases[] = {
      {"version 3", setByte(4, 3), kOpenOlderVersion, 0, false},
      {"version 7", setByte(4, 7), kOpenNewerVersion, 0, false},
      {"version 0", setByte(4, 0), kOpenOlderVersion, 0, false},
      {"version 255", setByte(4, 255), kOpenNewerVersion, 0, false},
      {"magic", setByte(3, '?'), kOpenFormatError, 0, false},
      {"check flag 2", setByte(s.flagAt, 2), kOpenFormatError, 0, true},
      {"check flag 0", setByte(s.flagAt, 0), kOpenOk, 4, true},
      {"check flag 0, any password", setByte(s.flagAt, 0), kOpenOk, 4, true, -1, "other"},
      {"reserved byte 1", setByte(s.reservedAt, 1), kOpenFormatError, 0, true},
      {"count -1", setCount(0xFFFFFFFF), kOpenOk, 0, true},
      {"count 0", setCount(0), kOpenOk, 0, true},
      {"count 2^31-1", setCount(0x7FFFFFFF), kOpenFormatError, 0, true},
      {"count -2^31", setCount(0x80000000), kOpenOk, 0, true},
      {"count 5", setCount(5), kOpenFormatError, 0, true},
      {"month 13", setDate(2020, 13, 1), kOpenFormatError, 0, true},
      {"month 0", setDate(2020, 0, 1), kOpenFormatError, 0, true},
      {"day 0", setDate(2020, 1, 0), kOpenFormatError, 0, true},
      {"31 April", setDate(2020, 4, 31), kOpenFormatError, 0, true},
      {"29 February 2023", setDate(2023, 2, 29), kOpenFormatError, 0, true},
      {"29 February 1900", setDate(1900, 2, 29), kOpenFormatError, 0, true},
      {"29 February 2024", setDate(2024, 2, 29), kOpenOk, 4, true, EncodeDate(2024, 2, 29)},
      {"29 February 2000", setDate(2000, 2, 29), kOpenOk, 4, true, EncodeDate(2000, 2, 29)},
      {"year 0", setDate(0, 1, 1), kOpenFormatError, 0, true},
      {"year 1", setDate(1, 1, 1), kOpenOk, 4, true, EncodeDate(1, 1, 1)},
      {"year 9999", setDate(9999, 12, 31), kOpenOk, 4, true, EncodeDate(9999, 12, 31)},
      {"year 10000", setDate(10000, 1, 1), kOpenFormatError, 0, true},
      {"texts longer than the file",
       [&s](Bytes& b) {
         for (int i = 4; i < 8; ++i) b[s.firstItemAt + i] = 255;
       },
       kOpenFormatError, 0, true},
      {"wrong password", [](Bytes&) {}, kOpenWrongPassword, 0, true, -1, "correct horsf"},
      {"one-byte password", [](Bytes&) {}, kOpenWrongPassword, 0, true, -1, "c"},
      {"empty password", [](Bytes&) {}, kOpenWrongPassword, 0, true, -1, ""},
      {"empty password, no check", setByte(s.flagAt, 0), kOpenWrongPassword, 0, true, -1, ""},
      {"one-byte password, no check", setByte(s.flagAt, 0), kOpenWrongPassword, 0, true, -1, "c"},
  };
  for (const Case& c : cases) {
    Bytes bytes = s.bytes;
    c.damage(bytes);
    gLargestAllocation = 0;
    const Opened o = Open(bytes, c.password);
    EXPECT_EQ(o.rc, c.rc) << c.name;
    ExpectUnchangedUnlessOpened(o, c.name);
    if (o.rc == kOpenOk) {
      EXPECT_EQ(o.after.items.size(), static_cast<std::size_t>(c.items)) << c.name;
      if (c.dated != -1) {
        EXPECT_TRUE(std::any_of(o.after.items.begin(), o.after.items.end(),
                                [&c](const TPassItem& i) { return i.Modified == c.dated; }))
            << c.name;
      }
    }
    // A count or length in the file never turns into memory beyond what the file can fill.
    EXPECT_LT(gLargestAllocation.load(), 64u * 1024) << c.name;
    EXPECT_EQ(o.headerName, c.headerReadable ? s.user : "") << c.name;
    EXPECT_EQ(o.headerHint, c.headerReadable ? s.hint : "") << c.name;
  }
}

}  // namespace
}  // namespace kvl

// Records nothing but the largest request, so that a test can see an allocation sized by a count
// a damaged file claims.
void kvl::test::OnAllocation(std::size_t size) {
  std::size_t largest = kvl::gLargestAllocation.load(std::memory_order_relaxed);
  while (size > largest &&
         !kvl::gLargestAllocation.compare_exchange_weak(largest, size, std::memory_order_relaxed)) {
  }
}
