#include "lifecycle/search_rules.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

TEST(Search, FindsARunOfTheSameBytesInAnyField) {
  TPassList doc;
  const char* rows[][4] = {
      {"Bank", "anna", "x", ""},       // 1
      {"Mail", "anna", "y", ""},       // 2
      {"Shop", "mailbox", "z", ""},    // 3
      {"Wifi", "", "secretMAIL", ""},  // 4
      {"Zoo", "", "", "see mail"},     // 5
  };
  for (const auto& r : rows) {
    TPassItem item;
    item.Title = r[0];
    item.User = r[1];
    item.Password = r[2];
    item.Comment = r[3];
    doc.AddItem(item);
  }
  struct Case {
    const char* text;
    int from, to, found;
  };
  const Case cases[] = {
      {"mail", 1, 5, 3},  // case-sensitive: not the title Mail
      {"mail", 4, 5, 5},  // a comment counts
      {"MAIL", 1, 5, 4},  // the password alone counts
      {"anna", 2, 5, 2}, {"anna", 3, 5, 0},  {"nothing", 1, 5, 0},
      {"", 1, 5, 0},     {"Bank", 1, -1, 0},  // an empty range (s - 2 below 1)
      {"Zoo", 1, 99, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindItem(doc, c.text, c.from, c.to), c.found) << c.text << " " << c.from;
  }
}

}  // namespace
}  // namespace kvl
