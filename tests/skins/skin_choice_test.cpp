/*
 * Tests the logic behind the skin picker with no windows: SkinNames filters a folder listing,
 * RandomSkin maps a number drawn from a range to a skin name, SkinChoice tracks the selected list
 * entry and applies changes to a name, and InfoFor decides what the info box shows. Throughout,
 * list index 0 is the base skin, index k the k-th name, and the empty string names the base skin.
 */
#include "skins/skin_choice.h"

#include <gtest/gtest.h>

#include <map>

namespace kvl::skins {
namespace {

TEST(SkinNames, OnlyVisibleSubFoldersInListingOrder) {
  // The extra flags on Secret and Sys exclude them along with ".", ".." and the file; the rest
  // keep listing order, not sorted order.
  const std::vector<FolderEntry> listing = {
      {".", true},
      {"..", true},
      {"Zebra", true},
      {"readme.txt", false},
      {"Alpha", true},
      {"Secret", true, true},
      {"Sys", true, false, true},
      {"beta", true},
  };
  EXPECT_EQ(SkinNames(listing), (std::vector<std::string>{"Zebra", "Alpha", "beta"}));
  EXPECT_TRUE(SkinNames({}).empty());
}

TEST(RandomSkin, DrawsFromTheRangeTheRulesGive) {
  const std::vector<std::string> two = {"A", "B"};
  struct Case {
    std::vector<std::string> skins;
    bool neverBase;
    int expectedLo, expectedHi;  // the range asked for; lo > hi: no draw at all
  };
  // Two skins draw from 0..2 with the base included; never-base narrows this to 1..n; with no
  // skins no draw is asked for and every result is the base.
  for (const Case& c : {Case{two, false, 0, 2}, Case{two, true, 1, 2}, Case{{"A"}, true, 1, 1},
                        Case{{}, false, 1, 0}, Case{{}, true, 1, 0}}) {
    std::vector<std::pair<int, int>> asked;
    std::map<int, std::string> results;
    // Picks -1 and 3 lie outside every range, to check that out-of-range numbers from the
    // generator fall back to the base skin.
    for (int pick = -1; pick <= 3; ++pick) {
      results[pick] = RandomSkin(c.skins, c.neverBase, [&](int lo, int hi) {
        asked.emplace_back(lo, hi);
        return pick;
      });
    }
    if (c.expectedLo > c.expectedHi) {
      EXPECT_TRUE(asked.empty());
      for (const auto& [pick, name] : results) EXPECT_EQ(name, "") << pick;
      continue;
    }
    for (const auto& range : asked) EXPECT_EQ(range, std::make_pair(c.expectedLo, c.expectedHi));
    // k = 0 is the base skin, k = 1..n the k-th skin; anything else falls back to the base.
    EXPECT_EQ(results[0], "");
    EXPECT_EQ(results[1], "A");
    EXPECT_EQ(results[2], c.skins.size() >= 2 ? "B" : "");
    EXPECT_EQ(results[-1], "");
    EXPECT_EQ(results[3], "");
  }
}

TEST(SkinChoice, SelectsTheExactNameOrNothing) {
  const std::vector<std::string> skins = {"Dark", "dark", "Blue"};
  struct Case {
    const char* name;
    int selected;
  };
  // Matching is exact and case-sensitive, and the base entry's display text is not accepted as a
  // name.
  for (const Case& c : {Case{"", 0}, Case{"Dark", 1}, Case{"dark", 2}, Case{"Blue", 3},
                        Case{"BLUE", -1}, Case{"Gone", -1}, Case{"<<Base Skin>>", -1}}) {
    EXPECT_EQ(SkinChoice(skins, c.name).Remembered(), c.selected) << c.name;
  }
}

TEST(SkinChoice, ChoosingAppliesOnlyANewEntry) {
  std::string name = "Blue";
  SkinChoice choice({"Dark", "Blue"}, name);
  EXPECT_FALSE(choice.Choose(2, name));  // already applied
  EXPECT_TRUE(choice.Choose(1, name));
  EXPECT_EQ(name, "Dark");
  EXPECT_EQ(choice.Remembered(), 1);
  EXPECT_FALSE(choice.Choose(1, name));
  EXPECT_TRUE(choice.Choose(0, name));
  EXPECT_EQ(name, "");
  // Out-of-range indexes are refused and leave the remembered entry at 0.
  for (int outside : {-1, 3}) {
    EXPECT_FALSE(choice.Choose(outside, name));
    EXPECT_EQ(choice.Remembered(), 0);
  }

  // Nothing selected at the start: any entry, the base skin too, is a choice.
  std::string unknown = "Gone";
  SkinChoice none({"Dark"}, unknown);
  EXPECT_TRUE(none.Choose(0, unknown));
  EXPECT_EQ(unknown, "");
}

TEST(SkinInfo, BaseLineFolderTextOrNoInfo) {
  EXPECT_EQ(InfoFor(0, std::string("ignored")).Kind, InfoKind::BaseSkin);
  EXPECT_EQ(InfoFor(2, std::nullopt).Kind, InfoKind::NoInfo);
  EXPECT_EQ(InfoFor(-1, std::nullopt).Kind, InfoKind::NoInfo);
  const SkinInfo text = InfoFor(-1, std::string("one\ntwo\r\nthree\rfour\n"));
  EXPECT_EQ(text.Kind, InfoKind::FolderText);
  EXPECT_EQ(text.Text, "one\r\ntwo\r\nthree\r\nfour\r\n");
  EXPECT_EQ(InfoFor(1, std::string()).Kind, InfoKind::FolderText);
  // An older description in Windows-1252, a newer one in UTF-8 with or without the editors' mark.
  EXPECT_EQ(InfoFor(1, std::string("\xA9 caf\xE9")).Text, "\xC2\xA9 caf\xC3\xA9");
  EXPECT_EQ(InfoFor(1, std::string("\xEF\xBB\xBF\xC2\xA9 2005")).Text, "\xC2\xA9 2005");
}

}  // namespace
}  // namespace kvl::skins
