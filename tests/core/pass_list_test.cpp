#include "core/pass_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/items.h"

namespace kvl {
namespace {

using test::TitlesOf;

TPassItem Item(std::string title, std::string user = "") {
  TPassItem item;
  item.Title = std::move(title);
  item.User = std::move(user);
  item.Password = "pw";
  item.Comment = "c";
  item.Modified = 45000;
  return item;
}

std::vector<std::string> Users(const TPassList& list) {
  std::vector<std::string> users;
  for (int i = 1; i <= list.ItemCount(); ++i) users.push_back(list.GetItem(i)->User);
  return users;
}

TEST(TitleOrder, FoldsOnlyAsciiLettersAndComparesUnsigned) {
  struct Case {
    std::string a, b;
    bool less;
  };
  const Case cases[] = {
      {"abc", "ABD", true},     {"ABD", "abc", false}, {"abc", "ABC", false},
      {"ABC", "abc", false},    {"ab", "abc", true},   {"", "a", true},
      {"Zeta", "alpha", false}, {"z", "[", true},      {"a", "_", true},  // folded to A, before _
      {"`", "a", false},        {"{", "\x80", true},   {"Z", "\xC9", true},
      {"\xE9", "\xC9", false},  // accented letters are not folded
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TitleLess(c.a, c.b), c.less) << '"' << c.a << "\" < \"" << c.b << '"';
  }
}

TEST(PassList, EmptyListBounds) {
  TPassList list;
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_TRUE(list.NeedCheck);
  EXPECT_EQ(list.GetItem(1), nullptr);
  EXPECT_EQ(list.GetSafeStatus(1), nullptr);
  EXPECT_EQ(list.DelItem(1), 1);
  EXPECT_EQ(list.EditItem(1, Item("x")), 0);
  EXPECT_EQ(list.AddItem(Item("x")), 1);
  EXPECT_EQ(list.GetItem(0), nullptr);
  EXPECT_EQ(list.GetItem(2), nullptr);
}

TEST(PassList, AddKeepsTitleOrderInEveryInsertionOrder) {
  std::vector<std::string> titles = {"Zeta", "alpha", "Beta"};
  std::sort(titles.begin(), titles.end());
  do {
    TPassList list;
    for (const auto& t : titles) list.AddItem(Item(t));
    EXPECT_EQ(TitlesOf(list), (std::vector<std::string>{"alpha", "Beta", "Zeta"}));
  } while (std::next_permutation(titles.begin(), titles.end()));
}

TEST(PassList, EqualTitleGoesBeforeItsEquals) {
  TPassList list;
  EXPECT_EQ(list.AddItem(Item("ABC", "1")), 1);
  EXPECT_EQ(list.AddItem(Item("b", "2")), 2);
  EXPECT_EQ(list.AddItem(Item("abc", "3")), 1);
  EXPECT_EQ(list.AddItem(Item("Abc", "4")), 1);
  EXPECT_EQ(Users(list), (std::vector<std::string>{"4", "3", "1", "2"}));
  EXPECT_TRUE(list.TitleExists("ABC"));
  EXPECT_FALSE(list.TitleExists("aBC"));
  EXPECT_FALSE(list.TitleExists("AB"));
}

TEST(PassList, AddItemsMatchesAddingOneByOne) {
  const std::vector<std::pair<std::string, std::string>> existing = {
      {"b", "e1"}, {"B", "e2"}, {"d", "e3"}};
  const std::vector<std::pair<std::string, std::string>> added = {
      {"B", "n1"},           {"a", "n2"},
      {"b", "n3"},           {"", "n4"},
      {"\xE9", "n5"},        {"d", "n6"},
      {"B", "n7"},           {"\xFF\x01", "n8"},
      {"\xFE\x02", "n9"},    {"\xFF", "n10"},
      {"abcdefghij", "n11"}, {"ABCDEFGHIa", "n12"},
      {"abcdefgh", "n13"},   {"abcdefgh\x00", "n14"},
      {"abcdefgh", "n15"}};
  TPassList oneByOne;
  TPassList bulk;
  for (const auto& [t, u] : existing) {
    oneByOne.AddItem(Item(t, u));
    bulk.AddItem(Item(t, u));
  }
  std::vector<TPassItem> items;
  for (const auto& [t, u] : added) {
    oneByOne.AddItem(Item(t, u));
    items.push_back(Item(t, u));
  }
  bulk.AddItems(items);
  EXPECT_EQ(Users(bulk), Users(oneByOne));
  EXPECT_EQ(TitlesOf(bulk), TitlesOf(oneByOne));

  // Into an empty list, as opening a document does.
  TPassList emptyOneByOne;
  TPassList emptyBulk;
  for (const TPassItem& item : items) emptyOneByOne.AddItem(item);
  emptyBulk.AddItems(std::move(items));
  EXPECT_EQ(Users(emptyBulk), Users(emptyOneByOne));
}

TEST(PassList, DeleteAndEdit) {
  TPassList list;
  for (const char* t : {"a", "b", "c"}) list.AddItem(Item(t));
  list.GetSafeStatus(1)->MarkCount = 3;
  EXPECT_EQ(list.DelItem(4), 1);
  EXPECT_EQ(list.DelItem(0), 1);
  EXPECT_EQ(list.ItemCount(), 3);

  // Editing moves the item to its new place and gives it a fresh status.
  EXPECT_EQ(list.EditItem(1, Item("z")), 3);
  EXPECT_EQ(TitlesOf(list), (std::vector<std::string>{"b", "c", "z"}));
  EXPECT_EQ(*list.GetSafeStatus(3), TSafeStatus{});
  EXPECT_EQ(list.EditItem(9, Item("q")), 0);
  EXPECT_EQ(list.ItemCount(), 3);

  EXPECT_EQ(list.DelItem(2), 0);
  EXPECT_EQ(TitlesOf(list), (std::vector<std::string>{"b", "z"}));
}

TEST(PassList, DelItemsRemovesThePositionsGivenAndKeepsTheStatusesOfTheRest) {
  struct Case {
    std::vector<int> positions;
    std::vector<std::string> left;
  };
  const Case cases[] = {
      {{}, {"a", "b", "c", "d"}},       {{4, 1}, {"b", "c"}},
      {{2, 2, 3}, {"a", "d"}},  // a position given twice goes once
      {{0, 5, -1, 3}, {"a", "b", "d"}}, {{1, 2, 3, 4}, {}},
  };
  for (const Case& c : cases) {
    TPassList list;
    for (const char* t : {"a", "b", "c", "d"}) list.AddItem(Item(t));
    for (int i = 1; i <= 4; ++i) list.GetSafeStatus(i)->MarkCount = i;
    list.DelItems(c.positions);
    EXPECT_EQ(TitlesOf(list), c.left);
    for (int i = 1; i <= list.ItemCount(); ++i) {
      EXPECT_EQ(list.GetSafeStatus(i)->MarkCount, list.GetItem(i)->Title[0] - 'a' + 1);
    }
  }
}

TEST(PassList, AddItemKeepsAGivenStatus) {
  TPassList list;
  TSafeStatus status{2, "weak", 1.5};
  list.AddItem(Item("a"), status);
  list.AddItem(Item("b"));
  EXPECT_EQ(*list.GetSafeStatus(1), status);
  EXPECT_EQ(*list.GetSafeStatus(2), TSafeStatus{});
}

TEST(PassList, InitItemsKeepsUserData) {
  TPassList list;
  list.UserName = "Owner";
  list.MasterPassword = "secret";
  list.PassHint = "hint";
  list.NeedCheck = false;
  list.AddItem(Item("a"));
  list.InitItems();
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_EQ(list.UserName, "Owner");
  EXPECT_EQ(list.MasterPassword, "secret");
  EXPECT_EQ(list.PassHint, "hint");
  EXPECT_FALSE(list.NeedCheck);
}

TEST(PassList, AssignGivesAnIndependentCopy) {
  TPassList source;
  source.UserName = "Owner";
  source.MasterPassword = "secret";
  source.PassHint = "hint";
  source.NeedCheck = false;
  source.AddItem(Item("same", "1"));
  source.AddItem(Item("SAME", "2"));
  source.AddItem(Item("other"));
  source.GetSafeStatus(1)->Details = "before";

  TPassList copy;
  copy.AddItem(Item("stale"));
  copy.Assign(source);
  EXPECT_EQ(Users(copy), Users(source));  // equal titles keep their order
  EXPECT_EQ(copy.UserName, "Owner");
  EXPECT_EQ(copy.MasterPassword, "secret");
  EXPECT_EQ(copy.PassHint, "hint");
  EXPECT_FALSE(copy.NeedCheck);
  EXPECT_EQ(copy.GetSafeStatus(1)->Details, "before");

  // Changing either side never shows on the other.
  copy.GetSafeStatus(1)->Details = "copy";
  copy.AddItem(Item("new"));
  copy.DelItem(3);
  copy.UserName = "Changed";
  source.GetSafeStatus(2)->MarkCount = 7;
  EXPECT_EQ(source.GetSafeStatus(1)->Details, "before");
  EXPECT_EQ(source.ItemCount(), 3);
  EXPECT_EQ(source.UserName, "Owner");
  EXPECT_EQ(copy.GetSafeStatus(2)->MarkCount, 0);
  EXPECT_EQ(TitlesOf(source), (std::vector<std::string>{"other", "SAME", "same"}));

  copy.Assign(copy);  // assigning a list to itself changes nothing
  EXPECT_EQ(copy.ItemCount(), 3);
}

TEST(ShortTextTest, CutsToTheFirst255Bytes) {
  EXPECT_EQ(ShortText(std::string(300, 'x')).size(), 255u);
  EXPECT_EQ(ShortText("abc"), "abc");
}

// A cut never splits a character: it ends before the character the limit falls in.
TEST(ShortTextTest, CutsBetweenCharactersUnderAnyLimit) {
  struct Case {
    std::string text;
    std::size_t limit;
    std::size_t size;
  };
  const std::string cjk = "\xE9\x8A\x80\xE8\xA1\x8C";  // two characters of three bytes
  const std::string emoji = "\xF0\x9F\x94\x91";        // four bytes
  const Case cases[] = {
      {cjk, 6, 6},
      {cjk, 5, 3},
      {cjk, 4, 3},
      {cjk, 3, 3},
      {cjk, 2, 0},
      {emoji, 3, 0},
      {"a" + emoji, 4, 1},
      {"a" + emoji, 5, 5},
      {"\xD0\x96", 1, 0},
      {"", 0, 0},
      {std::string(300, 'x'), kShortTextMax, 255},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShortTextSize(c.text, c.limit), c.size) << c.text << " " << c.limit;
    EXPECT_EQ(ShortText(c.text, c.limit), c.text.substr(0, c.size));
  }
}

}  // namespace
}  // namespace kvl
