#include "core/code_page.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/dates.h"
#include "core/document_texts.h"
#include "core/pass_list.h"
#include "support/code_page_checks.h"

#ifndef _WIN32
#include "core/iconv_table.h"
#endif

namespace kvl {
namespace {

TEST(Windows1252, MapsBytesToTheirCharactersAndBack) {
  struct Case {
    std::uint8_t byte;
    char32_t codePoint;
  };
  const Case cases[] = {
      {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
      {0x82, 0x201A}, {0x8D, 0x008D}, {0x8E, 0x017D}, {0x8F, 0x008F}, {0x90, 0x0090},
      {0x91, 0x2018}, {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0},
      {0xE4, 0x00E4}, {0xFF, 0x00FF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CodePointOfByte(c.byte), c.codePoint) << int{c.byte};
    std::uint8_t back = 0;
    ASSERT_TRUE(ByteOfCodePoint(c.codePoint, back)) << int{c.byte};
    EXPECT_EQ(back, c.byte);
  }
}

TEST(Windows1252, EveryByteSurvivesTheTripThroughUtf8) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = BytesToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  std::string back;
  EXPECT_EQ(Utf8ToBytes(utf8, back).status, TextConversion::kOk);
  EXPECT_EQ(back, all);
  // Distinct bytes give distinct characters: no two bytes share one.
  for (int a = 0; a < 256; ++a) {
    for (int b = a + 1; b < 256; ++b) {
      ASSERT_NE(CodePointOfByte(static_cast<std::uint8_t>(a)),
                CodePointOfByte(static_cast<std::uint8_t>(b)));
    }
  }
}

TEST(Windows1252, RefusesCharactersWindows1252Lacks) {
  for (char32_t cp :
       {char32_t{0x80}, char32_t{0x9F}, char32_t{0x100}, char32_t{0x2603}, char32_t{0x1F600}}) {
    std::uint8_t byte = 0;
    EXPECT_FALSE(ByteOfCodePoint(cp, byte)) << CodePointName(cp);
    std::string utf8 = "ok";
    AppendUtf8(utf8, cp);
    std::string out;
    const TextConversion result = Utf8ToBytes(utf8, out);
    EXPECT_EQ(result.status, TextConversion::kUnrepresentable);
    EXPECT_EQ(result.codePoint, cp);
  }
}

TEST(Windows1252, RefusesMalformedUtf8) {
  const char* cases[] = {
      "\x80",              // continuation byte without a lead
      "\xC3",              // cut short
      "\xE2\x82",          // cut short
      "\xC0\x80",          // overlong NUL
      "\xE0\x80\xAF",      // overlong '/'
      "\xED\xA0\x80",      // surrogate
      "\xF4\x90\x80\x80",  // above U+10FFFF
      "\xFF",              //
      "a\xC3(",            // a lead byte followed by no continuation
  };
  for (const char* text : cases) {
    EXPECT_FALSE(IsValidUtf8(text)) << text;
    std::string out;
    EXPECT_EQ(Utf8ToBytes(text, out).status, TextConversion::kInvalidUtf8) << text;
  }
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80 \xEF\xBF\xBF \xC2\x80"));
}

#ifndef _WIN32
// glibc's tables as the oracle, read through the same code as the system's tables on Windows.
std::unique_ptr<CodePage> Page(const char* name) {
  test::IconvTable table(name);
  if (!table.Opened()) return nullptr;
  return ReadCodePage(table);
}

// glibc converts every byte Windows-1252 defines as Windows does; the five it leaves undefined
// are stand-ins there, and the C1 controls of the same value in ours, as on Windows.
TEST(IconvPages, Windows1252AgreesWithGlibc) {
  const auto glibc = Page("WINDOWS-1252");
  // The i686 sysroot run under qemu has glibc without its conversion modules.
  if (glibc == nullptr) GTEST_SKIP() << "glibc's iconv has no WINDOWS-1252 here";
  for (int b = 0x20; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string theirs;
    std::string ours;
    glibc->ToUtf8(byte, theirs);
    Windows1252().ToUtf8(byte, ours);
    std::uint8_t standIn = 0;
    std::size_t pos = 0;
    char32_t cp = 0;
    ASSERT_TRUE(NextCodePoint(theirs, pos, cp));
    if (ByteOfStandIn(cp, standIn)) {
      EXPECT_EQ(CodePointOfByte(static_cast<std::uint8_t>(b)), char32_t(b)) << b;
    } else {
      EXPECT_EQ(ours, theirs) << b;
    }
  }
  test::ExpectEveryByteComesBack(*glibc);
}

TEST(IconvPages, Windows932ConvertsAsWindowsDoes) {
  const auto page = Page("CP932");
  if (page == nullptr) GTEST_SKIP() << "glibc's iconv has no CP932 here";
  EXPECT_EQ(page->Name(), "CP932");
  test::ExpectWindows932Cases(*page);
  test::ExpectEveryByteComesBack(*page);
  // JIS X 0208 and the NEC and IBM extensions: thousands of characters.
  EXPECT_GT(test::CharactersOf(*page).size(), 7000u);
}

TEST(IconvPages, Windows932DocumentSavesTheBytesItOpened) {
  const auto page = Page("CP932");
  if (page == nullptr) GTEST_SKIP() << "glibc's iconv has no CP932 here";
  test::ExpectWindows932DocumentKeepsItsBytes(*page);
}

// Saving refuses what the page in place cannot hold, naming the item, the field and the character.
TEST(IconvPages, ClassicSavesRefuseWhatWindows932Lacks) {
  const auto page = Page("CP932");
  if (page == nullptr) GTEST_SKIP() << "glibc's iconv has no CP932 here";
  test::PageInPlace inPlace(*page);
  EXPECT_EQ(&ClassicCodePage(), page.get());
  TPassList list;
  list.Format = DocumentFormat::kClassic;
  list.MasterPassword = "\xE3\x83\x91\xE3\x82\xB9";  // パス
  list.AddItem(
      test::MakeItem("\xD0\x9F\xD1\x80\xD0\xB8", "u", "p", "c", EncodeDate(2024, 1, 2)));  // При
  list.AddItem(test::MakeItem("b", "u", "p", "\xD8\xB3", EncodeDate(2024, 1, 2)));         // س
  const TextRefusal refusal =
      FindRefusedText(list.Header(), list.MasterPassword, TPassList::Items(list));
  EXPECT_EQ(refusal.reason, TextRefusal::kNotInCodePage);
  EXPECT_EQ(refusal.field, TextField::kComment);
  EXPECT_EQ(TPassList::Items(list).Item(refusal.item).Title, "b");
  EXPECT_EQ(refusal.codePoint, 0x0633u);
  test::MemoryFileSystem fs;
  test::SeededRandom random;
  EXPECT_EQ(list.SaveFile("d.kvl", fs, random), TextRejectedError());
}
#endif

TEST(Windows1252, ConvertsWholeTextsBothWays) {
  struct Case {
    std::string utf8;
    TextConversion::Status status;
    std::string bytes;  // for kOk
    char32_t codePoint;
  };
  const Case cases[] = {
      {"", TextConversion::kOk, "", 0},
      {"plain", TextConversion::kOk, "plain", 0},
      {"Gr\xC3\xBCn \xE2\x82\xAC", TextConversion::kOk, "Gr\xFCn \x80", 0},
      {"\xC2\x81\xC2\x9D", TextConversion::kOk, "\x81\x9D", 0},
      {"\xE9\x8A\x80\xE8\xA1\x8C", TextConversion::kUnrepresentable, "", 0x9280},  // 銀行
      {"\xD0\x9F", TextConversion::kUnrepresentable, "", 0x041F},                  // П
      {"a\xF0\x9F\x98\x80", TextConversion::kUnrepresentable, "", 0x1F600},        // emoji
      {"a\xC3", TextConversion::kInvalidUtf8, "", 0},
  };
  for (const Case& c : cases) {
    std::string bytes;
    const TextConversion result = Windows1252().FromUtf8(c.utf8, bytes);
    EXPECT_EQ(result.status, c.status) << c.utf8;
    if (c.status == TextConversion::kOk) {
      EXPECT_EQ(bytes, c.bytes);
      std::string back;
      Windows1252().ToUtf8(bytes, back);
      EXPECT_EQ(back, c.utf8);
    }
    if (c.status == TextConversion::kUnrepresentable) {
      EXPECT_EQ(result.codePoint, c.codePoint);
    }
  }
}

TEST(Utf8Text, ReadsCharactersOfTextsThatMayNotBeUtf8) {
  struct Case {
    std::string text;
    std::u32string characters;
  };
  const Case cases[] = {
      {"", U""},
      {"a\xD0\x9F\xF0\x9F\x98\x80", U"a\u041F\U0001F600"},
      // Bytes of no valid sequence are Windows-1252 characters, one each.
      {"caf\xE9", U"caf\u00E9"},
      {"\x80\x81", U"\u20AC\u0081"},
      {"\xC3(", U"\u00C3("},
      {"\xF0\x9F\x98", U"\u00F0\u0178\u02DC"},
      {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC"},
  };
  for (const Case& c : cases) {
    std::u32string read;
    for (std::size_t pos = 0; pos < c.text.size();) read.push_back(NextCharacter(c.text, pos));
    EXPECT_EQ(read, c.characters) << c.text;
  }
}

}  // namespace
}  // namespace kvl
