// What every code page of classic documents must do, checked against a system's own tables:
// natively glibc's (iconv), under Wine the system's.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "support/fake_services.h"
#include "support/items.h"

namespace kvl::test {

inline std::string Utf8Of(std::u32string_view text) {
  std::string utf8;
  for (char32_t c : text) AppendUtf8(utf8, c);
  return utf8;
}

inline std::string Hex(std::string_view bytes) {
  std::string hex;
  for (char c : bytes) {
    char two[4];
    std::snprintf(two, sizeof two, "%02X", static_cast<unsigned>(static_cast<std::uint8_t>(c)));
    hex += two;
  }
  return hex;
}

// Texts of Windows-932 as the system writes them, and bytes that are no character there as their
// stand-ins (U+F7E0 + the byte).
struct BytesAndText {
  const char* bytes;
  std::u32string_view text;
};
inline constexpr BytesAndText kWindows932[] = {
    {"\x82\xA0", U"\u3042"},                      // あ
    {"\x88\x9F", U"\u4E9C"},                      // 亜
    {"\x83\x7C", U"\u30DD"},                      // ポ, whose second byte is "|"
    {"\x81\x40", U"\u3000"},                      // the wide space
    {"\x81\x5F", U"\uFF3C"},                      // ＼, the wide backslash
    {"\x81\x60", U"\uFF5E"},                      // ～
    {"\x84\x40\x83\x9F", U"\u0410\u0391"},        // Cyrillic А, Greek Α
    {"\x87\x40", U"\u2460"},                      // ① (NEC row 13)
    {"\xFA\x40", U"\u2170"},                      // ⅰ (IBM extensions)
    {"\xA1\xDF", U"\uFF61\uFF9F"},                // half-width ｡ﾟ, single bytes
    {"\\~", U"\\~"},                              // ASCII is itself
    {"\x82", U"\uF862"},                          // a lead byte at the end
    {"\x82\x20", U"\uF862 "},                     // a lead byte before a byte no pair ends in
    {"\x82\xA0\x85", U"\u3042\uF865"},            // a character, then a lead byte at the end
    {"\x85\x40", U"\uF865@"},                     // a pair of a row the page leaves empty
    {"\x87\x90\x82\xA0", U"\uF867\uF870\u3042"},  // ≒ spelt as NEC's (0x81E0 is the one written)
    {"\xED\x40", U"\uF8CD@"},                     // 纊 spelt as NEC's IBM (0xFA5C is written)
};

// Characters Windows-932 cannot hold, and stand-ins whose bytes would read back otherwise.
struct Refused {
  std::u32string_view text;
  char32_t named;
};
inline constexpr Refused kRefusedBy932[] = {
    {U"\u0633", 0x0633},         // Arabic
    {U"ok\U0001F600", 0x1F600},  // an emoji
    {U"\uD55C", 0xD55C},         // Hangul
    {U"\u0101", 0x0101},         // ā, which a best fit would write as "a"
    {U"a\uF861@", 0xF861},       // with the "@" the byte 0x81 makes a pair: the wide space
    {U"\uF881", 0xF881},         // 0xA1 alone is a character: "｡"
    {U"\uF865\uFF61", 0xF865},   // 0x85 0xA1 reads as two stand-ins
};

inline void ExpectWindows932Cases(const CodePage& page) {
  for (const BytesAndText& c : kWindows932) {
    SCOPED_TRACE(Hex(c.bytes));
    std::string utf8;
    page.ToUtf8(c.bytes, utf8);
    EXPECT_EQ(utf8, Utf8Of(c.text));
    std::string bytes;
    EXPECT_EQ(page.FromUtf8(utf8, bytes).status, TextConversion::kOk);
    EXPECT_EQ(Hex(bytes), Hex(c.bytes));
  }
  for (const Refused& c : kRefusedBy932) {
    SCOPED_TRACE(CodePointName(c.named));
    std::string bytes;
    const TextConversion result = page.FromUtf8(Utf8Of(c.text), bytes);
    EXPECT_EQ(result.status, TextConversion::kUnrepresentable);
    EXPECT_EQ(CodePointName(result.codePoint), CodePointName(c.named));
  }
  std::string bytes;
  EXPECT_EQ(page.FromUtf8("\x82\xA0\xC3", bytes).status, TextConversion::kInvalidUtf8);
}

// Every byte from 0x20 and every two of them read as valid UTF-8, at most three bytes a byte,
// that converts back to the same bytes: the characters of the page and every byte that is none.
inline void ExpectEveryByteComesBack(const CodePage& page) {
  std::vector<std::string> failed;
  std::string utf8;
  std::string back;
  for (int a = 0x20; a <= 0xFF; ++a) {
    for (int b = 0x1F; b <= 0xFF; ++b) {
      std::string bytes(1, static_cast<char>(a));
      if (b >= 0x20) bytes.push_back(static_cast<char>(b));  // 0x1F: the byte alone
      page.ToUtf8(bytes, utf8);
      const bool same = IsValidUtf8(utf8) && utf8.size() <= 3 * bytes.size() &&
                        page.FromUtf8(utf8, back).status == TextConversion::kOk && back == bytes;
      if (!same && failed.size() < 20) failed.push_back(Hex(bytes));
    }
  }
  EXPECT_EQ(failed, std::vector<std::string>()) << page.Name();
}

// The characters of the page of one byte from 0x80 up, and of two: what it holds besides ASCII.
inline std::vector<std::string> CharactersOf(const CodePage& page) {
  std::vector<std::string> characters;
  std::string utf8;
  auto add = [&](std::string bytes) {
    page.ToUtf8(bytes, utf8);
    std::size_t pos = 0;
    char32_t cp = 0;
    std::uint8_t standIn = 0;
    if (NextCodePoint(utf8, pos, cp) && pos == utf8.size() && !ByteOfStandIn(cp, standIn)) {
      characters.push_back(std::move(bytes));
    }
  };
  for (int a = 0x80; a <= 0xFF; ++a) {
    add(std::string(1, static_cast<char>(a)));
    for (int b = 0x40; b <= 0xFF; ++b) add({static_cast<char>(a), static_cast<char>(b)});
  }
  return characters;
}

// Puts a page in place of the system's for classic documents while it lives.
class PageInPlace {
 public:
  explicit PageInPlace(const CodePage& page) { UseClassicCodePage(&page); }
  ~PageInPlace() { UseClassicCodePage(nullptr); }
  PageInPlace(const PageInPlace&) = delete;
  PageInPlace& operator=(const PageInPlace&) = delete;
};

// A classic document written by a system of page, holding pieces (its bytes, in texts of at most
// 251 bytes), opens there with the texts of page and saves byte for byte as it was. The file is
// made with Windows-1252 in place, which takes every byte as it is.
inline void ExpectClassicDocumentKeepsItsBytes(const CodePage& page,
                                               const std::vector<std::string>& pieces,
                                               const std::string& password) {
  std::vector<std::string> texts(1);
  for (const std::string& piece : pieces) {
    if (texts.back().size() + piece.size() > 251) texts.emplace_back();
    texts.back() += piece;
  }
  while (texts.size() % 4 != 0) texts.emplace_back(password);
  // Titles begin with their number, so that they come in the same order under either page.
  auto itemsAs = [&texts](auto convert) {
    std::vector<TPassItem> items;
    for (std::size_t i = 0; i < texts.size(); i += 4) {
      const std::string number = std::to_string(1000 + i / 4).substr(1) + " ";
      items.push_back(MakeItem(number + convert(texts[i]), convert(texts[i + 1]),
                               convert(texts[i + 2]), convert(texts[i + 3]),
                               EncodeDate(2024, 5, 17)));
    }
    return items;
  };
  auto ofPage = [](const CodePage& p) {
    return [&p](const std::string& bytes) {
      std::string utf8;
      p.ToUtf8(bytes, utf8);
      return utf8;
    };
  };
  const std::string userName = texts.front().substr(0, 40);
  MemoryFileSystem fs;
  {
    PageInPlace raw(Windows1252());
    TPassList list;
    list.Format = DocumentFormat::kClassic;
    list.NeedCheck = true;
    list.MasterPassword = BytesToUtf8(password);
    list.UserName = BytesToUtf8(userName);
    list.PassHint = BytesToUtf8(password);
    for (TPassItem& item : itemsAs(BytesToUtf8)) list.AddItem(std::move(item));
    SeededRandom random(7);
    ASSERT_EQ(list.SaveFile("c.kvl", fs, random), 0);
  }
  const std::vector<std::uint8_t> written = fs.files["c.kvl"];

  PageInPlace inPlace(page);
  const auto convert = ofPage(page);
  EXPECT_EQ(TPassList::GetUserName("c.kvl", fs), convert(userName));
  TPassList list;
  list.MasterPassword = convert(password);
  ASSERT_EQ(list.OpenFile("c.kvl", fs), kOpenOk);
  const std::vector<TPassItem> expected = itemsAs(convert);
  ASSERT_EQ(list.ItemCount(), static_cast<int>(expected.size()));
  for (int i = 1; i <= list.ItemCount(); ++i) EXPECT_EQ(*list.GetItem(i), expected[i - 1]) << i;
  SeededRandom again(7);
  ASSERT_EQ(list.SaveFile("c.kvl", fs, again), 0);
  EXPECT_TRUE(fs.files["c.kvl"] == written);
}

// Every character of Windows-932 and every case above, in a document whose password is
// "パスワード".
inline void ExpectWindows932DocumentKeepsItsBytes(const CodePage& page) {
  std::vector<std::string> pieces = CharactersOf(page);
  for (const BytesAndText& c : kWindows932) pieces.emplace_back(c.bytes);
  ExpectClassicDocumentKeepsItsBytes(page, pieces, "\x83\x70\x83\x58\x83\x8F\x81\x5B\x83\x68");
}

}  // namespace kvl::test
