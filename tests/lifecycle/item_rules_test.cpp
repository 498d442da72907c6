#include "lifecycle/item_rules.h"

#include <gtest/gtest.h>

#include "core/dates.h"

namespace kvl {
namespace {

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
