/*
 * Tests how single bytes map to Unicode code points and back, so that raw bytes can travel as
 * UTF-8 text. Each direction is checked against the other: the byte table, a full round trip of
 * all 256 bytes through UTF-8, refusals for code points that have no byte and for malformed UTF-8,
 * and the conversion of typed passwords into stored bytes.
 */
#include "kvl/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace kvl::cli {
namespace {

// Each case pins both directions at once: the byte must give the listed code point, and that code
// point must give the same byte back.
TEST(Encoding, MapsBytesToTheirCharactersAndBack) {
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
    // ASSERT stops the test here, because if the reverse lookup fails then back still holds 0 and
    // the check that follows would report a misleading mismatch.
    ASSERT_TRUE(ByteOfCodePoint(c.codePoint, back)) << int{c.byte};
    EXPECT_EQ(back, c.byte);
  }
}

TEST(Encoding, EveryByteSurvivesTheTripThroughUtf8) {
  std::string all;
  // The string holds every byte including NUL, so it is built with push_back; a string literal
  // would end at the first zero.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string utf8 = BytesToUtf8(all);
  EXPECT_TRUE(IsValidUtf8(utf8));
  std::string back;
  EXPECT_EQ(Utf8ToBytes(utf8, back).status, Utf8ToBytesResult::kOk);
  EXPECT_EQ(back, all);
  // Distinct bytes give distinct characters: no two bytes share one.
  for (int a = 0; a < 256; ++a) {
    // Starting b at a + 1 compares each unordered pair once: 256 * 255 / 2 = 32640 comparisons.
    for (int b = a + 1; b < 256; ++b) {
      ASSERT_NE(CodePointOfByte(static_cast<std::uint8_t>(a)),
                CodePointOfByte(static_cast<std::uint8_t>(b)));
    }
  }
}

// Utf8ToBytes must name the offending code point, and the "ok" prefix checks that it is still
// found after valid characters.
TEST(Encoding, RefusesCharactersWindows1252Lacks) {
  for (char32_t cp :
       {char32_t{0x80}, char32_t{0x9F}, char32_t{0x100}, char32_t{0x2603}, char32_t{0x1F600}}) {
    std::uint8_t byte = 0;
    EXPECT_FALSE(ByteOfCodePoint(cp, byte)) << CodePointName(cp);
    std::string utf8 = "ok";
    AppendUtf8(utf8, cp);
    std::string out;
    const Utf8ToBytesResult result = Utf8ToBytes(utf8, out);
    EXPECT_EQ(result.status, Utf8ToBytesResult::kUnrepresentable);
    EXPECT_EQ(result.codePoint, cp);
  }
}

TEST(Encoding, RefusesMalformedUtf8) {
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
    EXPECT_EQ(Utf8ToBytes(text, out).status, Utf8ToBytesResult::kInvalidUtf8) << text;
  }
  // Valid sequences of four, three and two bytes must still pass, so the refusals above cannot
  // come from rejecting every high byte.
  EXPECT_TRUE(IsValidUtf8("\xF0\x9F\x98\x80 \xEF\xBF\xBF \xC2\x80"));
}

// Valid UTF-8 whose characters all have a byte is converted, text that is not UTF-8 is kept as
// typed, and UTF-8 with even one character that has no byte is also kept unchanged.
TEST(Encoding, TypedPasswordsBecomeWindows1252WhenTheyCan) {
  struct Case {
    std::string typed, bytes;
  };
  const Case cases[] = {
      {"z7\xC3\xA4", "z7\xE4"},  // "ä" is byte E4
      {"\xE2\x82\xAC"
       "5",
       "\x80"
       "5"},                               // "€" is byte 80
      {"plain", "plain"},                  //
      {"z7\xE4", "z7\xE4"},                // not UTF-8: the bytes as typed
      {"a\xE2\x98\x83", "a\xE2\x98\x83"},  // "☃" has no byte: the UTF-8 as typed
  };
  for (const Case& c : cases) EXPECT_EQ(TypedPasswordBytes(c.typed), c.bytes) << c.typed;
}

}  // namespace
}  // namespace kvl::cli
