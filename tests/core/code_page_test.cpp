#include "core/code_page.h"

#include <gtest/gtest.h>

#include <string>

#ifndef _WIN32
#include <iconv.h>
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
// The system's own table as the oracle: glibc's iconv converts every byte Windows-1252 defines;
// it refuses the five undefined ones, which stand for the C1 controls of the same value.
TEST(Windows1252, AgreesWithIconv) {
  iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
  ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
  for (int b = 0x20; b <= 0xFF; ++b) {
    char in = static_cast<char>(b);
    char out[8] = {};
    char* inPtr = &in;
    char* outPtr = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    const bool defined = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    std::string ours;
    Windows1252().ToUtf8(std::string(1, in), ours);
    if (defined) {
      EXPECT_EQ(ours, std::string(out, outPtr)) << b;
    } else {
      EXPECT_EQ(static_cast<std::uint8_t>(b), CodePointOfByte(static_cast<std::uint8_t>(b))) << b;
    }
  }
  iconv_close(cd);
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
