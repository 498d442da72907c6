#include "lifecycle/copy_rules.h"

#include <gtest/gtest.h>

#include "support/items.h"

namespace kvl {
namespace {

using test::TitlesOf;

TPassList Holding(std::vector<std::string> titles) {
  TPassList list;
  for (auto& t : titles) {
    TPassItem item;
    item.Title = t;
    item.Modified = 45000;
    list.AddItem(item);
  }
  return list;
}

TEST(CopyItems, ClashingTitlesGetTheSourceName) {
  const std::string work = "C:\\Docs\\work.kvl";
  struct Case {
    std::vector<std::string> target;
    std::string title;
    std::string result;
  };
  const std::string full(255, 't');
  const Case cases[] = {
      {{"Mail"}, "Bank", "Bank"},
      {{"Mail"}, "Mail", "Mail(work)"},
      {{"Mail", "Mail(work)"}, "Mail", "Mail(work)(work)"},
      {{"Mail"}, "mail", "mail"},
      // A full-length title makes room for the suffix, then falls back to numbers.
      {{full}, full, full.substr(0, 249) + "(work)"},
      {{full, full.substr(0, 249) + "(work)"}, full, full.substr(0, 252) + "(2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UniqueCopyTitle(Holding(c.target), c.title, work), c.result) << c.title;
  }
}

TEST(CopyItems, CopyingADocumentIntoItselfDoublesIt) {
  TPassList doc = Holding({"Bank", "Mail"});
  CopyItems(doc, doc, "C:\\mine.kvl");
  EXPECT_EQ(TitlesOf(doc), (std::vector<std::string>{"Bank", "Bank(mine)", "Mail", "Mail(mine)"}));
  EXPECT_EQ(doc.GetItem(2)->Modified, 45000);
}

}  // namespace
}  // namespace kvl
