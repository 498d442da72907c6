/*
 * Checks how ExpandFillStyle turns a fill style into the text to type, and how the fill history is
 * kept. Caret codes take an item's fields, a TAB or a RETURN, and ^h codes give bytes that are
 * read in the system's code page. Any style error refuses the whole style. RememberFillStyle puts
 * a style first without duplicating it and trims the list to HisMaxNum. CutFillHistory only trims,
 * and History[0] keeps the last remembered style even when the list is empty.
 */
#include "fill/fill_style.h"

#include <gtest/gtest.h>

#include <random>

#include "core/code_page.h"
#include "support/code_page_checks.h"
#include "support/items.h"

namespace kvl {
namespace {

// Shared item whose four texts are what ^i, ^n, ^p and ^c give in the cases below.
const TPassItem kItem = test::MakeItem("Mail", "bob", "x1", "work", 0);

// Reads the pair 82 A0 as あ, as code page 932 does, every other byte as Windows-1252.
class PairPage final : public CodePage {
 public:
  std::string_view Name() const override { return "pair page"; }
  // The pair is tested before the single byte, and ++i skips its second byte. At the last byte
  // substr yields one byte, so that byte is decoded alone.
  void ToUtf8(std::string_view bytes, std::string& utf8) const override {
    utf8.clear();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      if (bytes.substr(i, 2) == "\x82\xA0") {
        utf8 += "\xE3\x81\x82";
        ++i;
      } else {
        AppendUtf8(utf8, CodePointOfByte(static_cast<std::uint8_t>(bytes[i])));
      }
    }
  }
  TextConversion FromUtf8(std::string_view, std::string&) const override { return {}; }
};

TEST(ExpandFillStyle, ARunOfCodesIsReadInTheSystemsCodePage) {
  const PairPage page;
  // While inPlace lives, the expansion reads ^h bytes with PairPage.
  const test::PageInPlace inPlace(page);
  EXPECT_EQ(ExpandFillStyle("^h82^hA0", kItem), "\xE3\x81\x82");
  // Anything between the codes ends the run: each byte alone.
  EXPECT_EQ(ExpandFillStyle("^h82^n^hA0", kItem),
            "\xE2\x80\x9A"
            "bob\xC2\xA0");
}

TEST(ExpandFillStyle, ProducesTheFillText) {
  const TPassItem caret = test::MakeItem("T", "u", "p^t", "", 0);
  struct Case {
    std::string style;
    std::string expected;
    // Rows set this only to check that field text is copied as it stands.
    const TPassItem* item = &kItem;
  };
  // Codes take either case, and ^^ gives a literal caret. So "^^^p" is a caret followed by the
  // password, "^x1".
  const Case cases[] = {
      {"^n^t^p^r", "bob\tx1\r"},
      {"^i|^n|^p|^c", "Mail|bob|x1|work"},
      {"^I^N^P^C^T^R", "Mailbobx1work\t\r"},
      {"", ""},
      {"plain text", "plain text"},
      {"^^n", "^n"},
      {"^^^p", "^x1"},
      {"^h41", "A"},
      // Codes above 7F are the characters of Windows-1252.
      {"^h4a^H4A^hfF", "JJ\xC3\xBF"},
      {"^h80^hE9", "\xE2\x82\xAC\xC3\xA9"},
      {"^h0d", "\r"},
      {"^h09", "\t"},
      {"^h00", std::string(1, '\0')},
      {"user^N", "userbob"},
      // Field values are copied, never expanded.
      {"^p", "p^t", &caret},
      {"^c", "", &caret},  // an empty field adds nothing
      // Characters beyond ASCII pass unchanged (no byte of theirs is a caret).
      {"\xE6\x97\xA5^n\xD0\x9F",
       "\xE6\x97\xA5"
       "bob\xD0\x9F"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    EXPECT_EQ(ExpandFillStyle(c.style, *c.item), c.expected);
  }
}

TEST(ExpandFillStyle, RefusesAStyleErrorWhole) {
  // Covers a caret at the end, an unknown letter, ^h with fewer than two hex digits and a non-hex
  // digit. "ok^n^q^p" shows that valid codes before an error still give nullopt, not a partial
  // text.
  for (const char* style : {"^", "abc^", "^x", "^1", "^ ", "^h4", "^h", "^hZ1", "^h 1", "^h1g",
                            "^n^t^p^", "^\x81n", "ok^n^q^p"}) {
    SCOPED_TRACE(style);
    EXPECT_EQ(ExpandFillStyle(style, kItem), std::nullopt);
  }
}

// HistoryCount is the number of styles stored, and HisMaxNum is the cap that later calls apply.
Settings WithHistory(std::vector<std::string> styles, int maxNum = kHistorySize) {
  Settings s;
  s.HisMaxNum = maxNum;
  s.HistoryCount = static_cast<int>(styles.size());
  for (std::size_t i = 0; i < styles.size(); ++i) s.History[i] = styles[i];
  return s;
}

TEST(FillHistory, RememberMovesAndAdds) {
  struct Case {
    std::vector<std::string> before;
    int maxNum;
    std::string style;
    std::vector<std::string> after;
  };
  const std::vector<std::string> ten = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
  // Example: with a, b, c, d, remembering "c" takes it out of place 2 and puts it first, giving c,
  // a, b, d. With a full list of ten, a new style pushes out the oldest, "9".
  const Case cases[] = {
      {{"^n^t^p^r"}, 10, "^p^r", {"^p^r", "^n^t^p^r"}},
      {{"a", "b", "c", "d"}, 10, "c", {"c", "a", "b", "d"}},
      {{"a", "b", "c"}, 10, "a", {"a", "b", "c"}},
      // Case matters.
      {{"a", "b"}, 10, "A", {"A", "a", "b"}},
      {ten, 10, "new", {"new", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {ten, 10, "9", {"9", "0", "1", "2", "3", "4", "5", "6", "7", "8"}},
      {{"a", "b", "c"}, 3, "d", {"d", "a", "b"}},
      // A stored duplicate: the lowest copy goes.
      {{"a", "b", "a", "c"}, 10, "a", {"a", "a", "b", "c"}},
      {{}, 0, "x", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    Settings s = WithHistory(c.before, c.maxNum);
    RememberFillStyle(s, c.style);
    EXPECT_EQ(FillHistory(s), c.after);
    // This holds even with a cap of 0, where the list itself stays empty.
    EXPECT_EQ(s.History[0], c.style);
  }
}

TEST(FillHistory, CutKeepsTheMostRecent) {
  Settings s = WithHistory({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
  s.HisMaxNum = 3;
  CutFillHistory(s);
  EXPECT_EQ(FillHistory(s), (std::vector<std::string>{"0", "1", "2"}));
  EXPECT_EQ(s.History[3], "");
  s.HisMaxNum = 0;
  CutFillHistory(s);
  EXPECT_TRUE(FillHistory(s).empty());
  // A cut to zero empties the list but leaves the first entry's text in place.
  EXPECT_EQ(s.History[0], "0");  // still the style box's first text
  s.HisMaxNum = 10;
  CutFillHistory(s);  // raising keeps what there is
  EXPECT_TRUE(FillHistory(s).empty());
}

// Random uses and cuts against a plain most-recent-first list.
TEST(FillHistory, FollowsAModelList) {
  // A fixed seed makes any failing round and step reproducible.
  std::mt19937 random(20261215);
  const std::vector<std::string> pool = {"^n^t^p^r", "^p", "^P", "^n^r", "a", "b", "c",
                                         "d",        "e",  "f",  "g",    "h", "i", "j"};
  for (int round = 0; round < 200; ++round) {
    Settings s;
    // The model assumes that a fresh Settings holds only kDefaultFillStyle.
    std::vector<std::string> model = {kDefaultFillStyle};
    std::string last = kDefaultFillStyle;
    int maxNum = kHistorySize;
    for (int step = 0; step < 60; ++step) {
      // About one step in eight sets a new cap from 0 to kHistorySize and cuts the list.
      if (random() % 8 == 0) {
        maxNum = static_cast<int>(random() % (kHistorySize + 1));
        s.HisMaxNum = maxNum;
        CutFillHistory(s);
        if (static_cast<int>(model.size()) > maxNum) model.resize(maxNum);
      } else {
        const std::string style = pool[random() % pool.size()];
        RememberFillStyle(s, style);
        // The model removes every copy before adding the style at the front, then applies the cap.
        std::erase(model, style);
        model.insert(model.begin(), style);
        if (static_cast<int>(model.size()) > maxNum) model.resize(maxNum);
        last = style;
      }
      ASSERT_EQ(FillHistory(s), model) << "round " << round << " step " << step;
      ASSERT_EQ(s.History[0], last);
    }
  }
}

}  // namespace
}  // namespace kvl
