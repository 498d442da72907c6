#include "lifecycle/item_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/dates.h"

namespace kvl {
namespace {

std::string Repeated(std::string_view text, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) all += text;
  return all;
}

TEST(ItemRules, TextsFitAsTheDocumentStoresThem) {
  const std::string e = "\xC3\xA9";            // é: one byte in Windows-1252, two in UTF-8
  const std::string snowman = "\xE2\x98\x83";  // not in Windows-1252
  struct Case {
    std::string text;
    bool classicFits, strongFits;
  };
  const Case cases[] = {
      {std::string(255, 'a'), true, true},   {std::string(256, 'a'), false, false},
      {Repeated(e, 127), true, true},        {Repeated(e, 128), true, false},
      {Repeated(e, 255), true, false},       {Repeated(e, 256), false, false},
      {Repeated(snowman, 85), true, true},    // the save asks about it in a classic document
      {Repeated(snowman, 86), false, false},  // counted in UTF-8 where the page lacks it
  };
  TPassList classic;
  classic.Format = DocumentFormat::kClassic;
  TPassList strong;
  strong.Format = DocumentFormat::kStrong;
  for (const Case& c : cases) {
    EXPECT_EQ(ItemTextFits(classic, c.text), c.classicFits) << c.text.size();
    EXPECT_EQ(ItemTextFits(strong, c.text), c.strongFits) << c.text.size();
  }
}

TEST(ItemRules, TitleChecks) {
  TPassList doc;
  for (const std::string& t : {std::string("Alpha"), std::string("Zeta"), std::string(255, 'x')}) {
    TPassItem item;
    item.Title = t;
    doc.AddItem(item);
  }
  const std::string zeta = "Zeta";
  struct Case {
    std::string typed;
    const std::string* original;
    ItemTitleProblem problem;
  };
  const Case cases[] = {
      {"", nullptr, ItemTitleProblem::kEmpty},
      {"", &zeta, ItemTitleProblem::kEmpty},
      {"Alpha", nullptr, ItemTitleProblem::kExists},
      {"alpha", nullptr, ItemTitleProblem::kNone},  // another case is another title
      {"Zeta", &zeta, ItemTitleProblem::kNone},     // unchanged while editing
      {"Alpha", &zeta, ItemTitleProblem::kExists},
      {std::string(300, 'x'), nullptr, ItemTitleProblem::kExists},  // cut to 255 first
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckItemTitle(doc, c.typed, c.original), c.problem) << c.typed;
  }
}

TEST(ItemRules, DateTextHasNoLeadingZeros) {
  EXPECT_EQ(DateText(EncodeDate(2004, 3, 7) + 0.9), "2004-3-7");
  EXPECT_EQ(DateText(EncodeDate(2026, 12, 15)), "2026-12-15");
}

}  // namespace
}  // namespace kvl
