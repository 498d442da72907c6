#include "lifecycle/merge_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "support/items.h"

namespace kvl {
namespace {

using test::ItemsOf;
using test::MakeItem;

constexpr double kDay = 45000;
const std::string kTheirsPath = "C:\\sync\\theirs.kvl";

// "Title:password" for an item of user "u", no comment, changed on kDay.
TPassItem Item(const std::string& text) {
  const std::size_t colon = text.find(':');
  return MakeItem(text.substr(0, colon), "u", text.substr(colon + 1), "", kDay);
}

TPassList ListOf(const std::vector<std::string>& items) {
  TPassList list;
  list.UserName = "Ann";
  list.MasterPassword = "master";
  for (const std::string& text : items) list.AddItem(Item(text));
  return list;
}

// The items as "Title:password", sorted.
std::vector<std::string> Texts(const TPassList& list) {
  std::vector<std::string> texts;
  for (const TPassItem& item : ItemsOf(list)) texts.push_back(item.Title + ":" + item.Password);
  std::sort(texts.begin(), texts.end());
  return texts;
}

TEST(MergeChanges, CountsAndTexts) {
  struct Case {
    const char* what;
    std::vector<std::string> base, ours, theirs;
    std::vector<std::string> result;
    MergeSummary summary;
    std::string text;
  };
  const std::vector<std::string> ab = {"A:1", "B:1"};
  const Case cases[] = {
      {"nothing changed", ab, ab, ab, ab, {}, "Merged changes made elsewhere: none"},
      {"ours changed alone", ab, {"A:2", "B:1"}, ab, {"A:2", "B:1"}, {}, ""},
      {"theirs added",
       ab,
       ab,
       {"A:1", "B:1", "C:1"},
       {"A:1", "B:1", "C:1"},
       {.added = 1},
       "Merged changes made elsewhere: 1 added"},
      {"theirs changed",
       ab,
       ab,
       {"A:2", "B:1"},
       {"A:2", "B:1"},
       {.changed = 1},
       "Merged changes made elsewhere: 1 changed"},
      {"theirs deleted",
       ab,
       ab,
       {"A:1"},
       {"A:1"},
       {.deleted = 1},
       "Merged changes made elsewhere: 1 deleted"},
      {"theirs renamed: a delete and an add",
       ab,
       ab,
       {"A:1", "Z:1"},
       {"A:1", "Z:1"},
       {.added = 1, .deleted = 1},
       "Merged changes made elsewhere: 1 added, 1 deleted"},
      {"theirs deleted what ours changed", ab, {"A:1", "B:2"}, {"A:1"}, {"A:1", "B:2"}, {}, ""},
      {"ours deleted what theirs changed",
       ab,
       {"A:1"},
       {"A:1", "B:3"},
       {"A:1", "B:3"},
       {.changed = 1},
       "Merged changes made elsewhere: 1 changed"},
      {"both changed alike", ab, {"A:2", "B:1"}, {"A:2", "B:1"}, {"A:2", "B:1"}, {}, ""},
      {"both added alike",
       ab,
       {"A:1", "B:1", "C:1"},
       {"A:1", "B:1", "C:1"},
       {"A:1", "B:1", "C:1"},
       {},
       ""},
      {"both deleted", ab, {"A:1"}, {"A:1"}, {"A:1"}, {}, ""},
      {"both changed apart",
       ab,
       {"A:2", "B:1"},
       {"A:3", "B:1"},
       {"A(theirs):3", "A:2", "B:1"},
       {.keptTwice = 1},
       "Merged changes made elsewhere: 1 item changed on both sides was kept twice"},
      {"every kind at once",
       {"A:1", "B:1", "C:1", "D:1"},
       {"A:2", "B:1", "C:1", "D:1"},
       {"A:3", "B:2", "D:1", "E:1", "F:1"},
       {"A(theirs):3", "A:2", "B:2", "D:1", "E:1", "F:1"},
       {.added = 2, .changed = 1, .deleted = 1, .keptTwice = 1},
       "Merged changes made elsewhere: 2 added, 1 changed, 1 deleted; 1 item changed on both "
       "sides was kept twice"},
      {"two kept twice, the suffix made unique",
       {"A:1", "A(theirs):1"},
       {"A:2", "A(theirs):2"},
       {"A:3", "A(theirs):3"},
       {"A(theirs)(theirs)(theirs):3", "A(theirs)(theirs):3", "A(theirs):2", "A:2"},
       {.keptTwice = 2},
       "Merged changes made elsewhere: 2 items changed on both sides were kept twice"},
      // Items have no identities: of two equal items, deleting either is the same change.
      {"a duplicate deleted",
       {"A:1", "A:1"},
       {"A:1", "A:1"},
       {"A:1"},
       {"A:1"},
       {.deleted = 1},
       "Merged changes made elsewhere: 1 deleted"},
      {"one of two equal titles changed",
       {"M:1", "M:2"},
       {"M:1", "M:2", "N:1"},
       {"M:1", "M:3"},
       {"M:1", "M:3", "N:1"},
       {.changed = 1},
       "Merged changes made elsewhere: 1 changed"},
      {"titles equal but for case are other titles",
       {"Mail:1"},
       {"MAIL:1"},
       {"mail:1"},
       {"MAIL:1", "mail:1"},
       {.added = 1},
       "Merged changes made elsewhere: 1 added"},
  };
  for (const Case& c : cases) {
    const TPassList base = ListOf(c.base);
    TPassList ours = ListOf(c.ours);
    const TPassList theirs = ListOf(c.theirs);
    const MergeSummary summary = MergeChanges(base, ours, theirs, kTheirsPath);
    EXPECT_EQ(Texts(ours), c.result) << c.what;
    EXPECT_EQ(summary, c.summary) << c.what;
    EXPECT_EQ(summary.Empty(), c.summary == MergeSummary{}) << c.what;
    EXPECT_EQ(DescribeMerge(summary),
              c.text.empty() ? "Merged changes made elsewhere: none" : c.text)
        << c.what;
  }
}

TEST(MergeChanges, UserDataChangedOnOneSideIsTakenOnBothSidesStaysOurs) {
  struct Case {
    const char* what;
    bool oursChanges, theirsChanges, alike;
    std::string userName, password;
    MergeSummary summary;
    std::string text;
  };
  const Case cases[] = {
      {"theirs alone",
       false,
       true,
       false,
       "Bob",
       "theirs pw",
       {.documentDataTaken = true},
       "Merged changes made elsewhere: the user data"},
      {"ours alone",
       true,
       false,
       false,
       "Eve",
       "ours pw",
       {},
       "Merged changes made elsewhere: none"},
      {"both alike",
       true,
       true,
       true,
       "Bob",
       "theirs pw",
       {},
       "Merged changes made elsewhere: none"},
      {"both apart",
       true,
       true,
       false,
       "Eve",
       "ours pw",
       {.documentDataKeptOurs = true},
       "The user data was changed here and elsewhere; the one here was kept"},
  };
  for (const Case& c : cases) {
    const TPassList base = ListOf({"A:1"});
    TPassList ours = ListOf({"A:1"});
    TPassList theirs = ListOf({"A:1", "B:1"});
    if (c.oursChanges) {
      ours.UserName = c.alike ? "Bob" : "Eve";
      ours.MasterPassword = c.alike ? "theirs pw" : "ours pw";
      ours.NeedCheck = false;
    }
    if (c.theirsChanges) {
      theirs.UserName = "Bob";
      theirs.PassHint = c.alike ? "" : "new hint";
      theirs.MasterPassword = "theirs pw";
      theirs.NeedCheck = false;
    }
    // The format and its costs are always ours.
    theirs.Format = DocumentFormat::kStrong;
    theirs.StrongCosts = {1, 8, 1};
    MergeSummary summary = MergeChanges(base, ours, theirs, kTheirsPath);
    EXPECT_EQ(ours.UserName, c.userName) << c.what;
    EXPECT_EQ(ours.MasterPassword, c.password) << c.what;
    EXPECT_EQ(ours.NeedCheck, !c.oursChanges && !c.theirsChanges) << c.what;
    EXPECT_EQ(ours.Format, DocumentFormat::kClassic) << c.what;
    EXPECT_EQ(ours.StrongCosts, kDefaultStrongCosts) << c.what;
    summary.added -= 1;  // B
    EXPECT_EQ(summary, c.summary) << c.what;
    EXPECT_EQ(DescribeMerge(summary), c.text) << c.what;
  }
  MergeSummary both{.added = 1, .documentDataTaken = true, .documentDataKeptOurs = true};
  EXPECT_EQ(DescribeMerge(both),
            "Merged changes made elsewhere: 1 added, the user data. The user data was changed "
            "here and elsewhere; the one here was kept");
}

TEST(MergeChanges, ComparesItemsByTheDayAFileKeepsAndKeepsOursStatuses) {
  TPassList base = ListOf({"A:1", "B:1", "C:1"});
  TPassList ours;
  ours.Assign(base);
  // Ours was just saved: its items carry the time of day, the file only the day.
  TPassItem edited = Item("B:2");
  edited.Modified = kDay + 0.75;
  ours.EditItem(2, edited);
  ours.GetSafeStatus(1)->MarkCount = 7;
  TPassList theirs = ListOf({"A:1", "B:2", "C:2"});
  const MergeSummary summary = MergeChanges(base, ours, theirs, kTheirsPath);
  EXPECT_EQ(summary, (MergeSummary{.changed = 1}));
  EXPECT_EQ(Texts(ours), (std::vector<std::string>{"A:1", "B:2", "C:2"}));
  EXPECT_EQ(ours.GetItem(2)->Modified, kDay + 0.75);
  EXPECT_EQ(ours.GetSafeStatus(1)->MarkCount, 7);
  // Equal items a day apart are different versions.
  theirs.EditItem(2, MakeItem("B", "u", "2", "", kDay + 1));
  base.Assign(ours);
  EXPECT_EQ(MergeChanges(base, ours, theirs, kTheirsPath), (MergeSummary{.changed = 1}));
}

TEST(MergeCopy, AddsWhatOursLacksOnceAndKeepsClashingVersionsApart) {
  const std::string other = "D:\\backup\\other.kvl";
  TPassList ours = ListOf({"Bank:1", "Mail:1", "Shop:1"});
  const TPassList copy = ListOf({"Bank:1", "Mail:2", "Mail:3", "Zed:1"});
  const MergeSummary summary = MergeCopy(ours, copy, other);
  EXPECT_EQ(summary, (MergeSummary{.added = 1, .keptTwice = 2}));
  EXPECT_EQ(
      DescribeMerge(summary),
      "Merged changes made elsewhere: 1 added; 2 items changed on both sides were kept twice");
  const std::vector<std::string> merged = {
      "Bank:1", "Mail(other)(other):3", "Mail(other):2", "Mail:1", "Shop:1", "Zed:1"};
  EXPECT_EQ(Texts(ours), merged);
  // The same copy again, the document itself, and a copy of it: nothing new.
  EXPECT_TRUE(MergeCopy(ours, copy, other).Empty());
  EXPECT_TRUE(MergeCopy(ours, ours, other).Empty());
  TPassList same;
  same.Assign(ours);
  EXPECT_TRUE(MergeCopy(ours, same, "E:\\same.kvl").Empty());
  EXPECT_EQ(Texts(ours), merged);
  // The user data stay ours.
  TPassList stranger = ListOf({});
  stranger.UserName = "Bob";
  EXPECT_TRUE(MergeCopy(ours, stranger, other).Empty());
  EXPECT_EQ(ours.UserName, "Ann");
}

// A replica's life: random inserts, edits of every field, deletes and undos (back to an earlier
// state of that replica), from a base that holds titles equal but for case and equal items.
class Replica {
 public:
  Replica(const std::vector<TPassItem>& base, std::mt19937& rng) : rng_(rng) {
    states_.push_back(base);
  }

  void Live(int steps) {
    for (int s = 0; s < steps; ++s) {
      std::vector<TPassItem> items = states_.back();
      const int op = Pick(10);
      if (op < 3 || items.empty()) {
        items.push_back(RandomItem());
      } else if (op < 7) {
        TPassItem& item = items[Pick(static_cast<int>(items.size()))];
        switch (Pick(5)) {
          case 0: item.Title = Text(kTitles); break;
          case 1: item.User = Text(kTexts); break;
          case 2: item.Password = Text(kTexts); break;
          case 3: item.Comment = Text(kTexts); break;
          default: item.Modified = kDay + Pick(3) + 0.5; break;
        }
      } else if (op < 9) {
        items.erase(items.begin() + Pick(static_cast<int>(items.size())));
      } else {
        items = states_[Pick(static_cast<int>(states_.size()))];
      }
      states_.push_back(std::move(items));
    }
  }

  // In memory, or as read back from a file, which keeps only the day.
  TPassList List(bool readBack) const {
    TPassList list;
    list.UserName = "Ann";
    for (TPassItem item : states_.back()) {
      if (readBack) item.Modified = std::floor(item.Modified);
      list.AddItem(std::move(item));
    }
    return list;
  }

  TPassItem RandomItem() {
    return MakeItem(Text(kTitles), Text(kTexts), Text(kTexts), Text(kTexts),
                    kDay + Pick(3) + (Pick(2) ? 0.25 : 0));
  }

 private:
  static constexpr const char* kTitles[] = {"Mail", "MAIL", "Bank", "Shop", "zoo", "A"};
  static constexpr const char* kTexts[] = {"", "x", "y"};

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  template <std::size_t N>
  std::string Text(const char* const (&texts)[N]) {
    return texts[Pick(static_cast<int>(N))];
  }

  std::mt19937& rng_;
  std::vector<std::vector<TPassItem>> states_;
};

// An item as the merge compares it, with the copy suffix taken off its title.
using Key = std::tuple<std::string, std::string, std::string, std::string, double>;

std::map<Key, int> Counts(const TPassList& list, const std::string& suffix = "") {
  std::map<Key, int> counts;
  for (const TPassItem& item : ItemsOf(list)) {
    std::string title = item.Title;
    while (!suffix.empty() && title.ends_with(suffix)) title.resize(title.size() - suffix.size());
    ++counts[{title, item.User, item.Password, item.Comment, std::floor(item.Modified)}];
  }
  return counts;
}

int CountOf(const std::map<Key, int>& counts, const Key& key) {
  const auto it = counts.find(key);
  return it == counts.end() ? 0 : it->second;
}

TEST(MergeChanges, RandomReplicasKeepEverySurvivingEditOfBothSides) {
  std::mt19937 rng(20261217);
  for (int round = 0; round < 3000; ++round) {
    Replica seed({}, rng);
    seed.Live(std::uniform_int_distribution<int>(0, 12)(rng));
    const TPassList base = seed.List(true);
    Replica first(ItemsOf(base), rng);
    Replica second(ItemsOf(base), rng);
    first.Live(std::uniform_int_distribution<int>(0, 8)(rng));
    second.Live(std::uniform_int_distribution<int>(0, 8)(rng));

    // Each side as ours, in memory, the other as read from its file.
    TPassList mergedFirst = first.List(false);
    const MergeSummary one = MergeChanges(base, mergedFirst, second.List(true), "C:\\second.kvl");
    TPassList mergedSecond = second.List(false);
    const MergeSummary other = MergeChanges(base, mergedSecond, first.List(true), "C:\\first.kvl");
    const std::string what = "round " + std::to_string(round);

    const std::map<Key, int> b = Counts(base);
    const std::map<Key, int> o = Counts(first.List(false));
    const std::map<Key, int> t = Counts(second.List(false));
    const std::map<Key, int> r = Counts(mergedFirst, "(second)");
    ASSERT_EQ(r, Counts(mergedSecond, "(first)")) << what;
    EXPECT_EQ(one.keptTwice, other.keptTwice) << what;
    std::map<Key, int> all = b;
    all.insert(o.begin(), o.end());
    all.insert(t.begin(), t.end());
    for (const auto& [key, unused] : all) {
      const int inBase = CountOf(b, key), inOurs = CountOf(o, key), inTheirs = CountOf(t, key);
      const int merged = CountOf(r, key);
      // What either side added survives; nothing comes back that neither side still holds; a
      // side that left an item alone takes the other's change.
      EXPECT_GE(merged, std::max(inOurs, inTheirs) - inBase) << what;
      EXPECT_LE(merged, std::max(inOurs, inTheirs)) << what;
      if (inOurs == inBase) {
        EXPECT_EQ(merged, inTheirs) << what;
      }
      if (inTheirs == inBase) {
        EXPECT_EQ(merged, inOurs) << what;
      }
    }
    // The suffixed items are exactly those kept twice.
    int suffixed = 0;
    for (const TPassItem& item : ItemsOf(mergedFirst)) suffixed += item.Title.ends_with(")");
    EXPECT_EQ(suffixed, one.keptTwice) << what;
    EXPECT_EQ(one.Empty(), Counts(first.List(false)) == Counts(mergedFirst)) << what;

    // Two-way, every item either holds is there once as often as the one that holds it more;
    // the same copy again adds nothing.
    TPassList united = first.List(false);
    MergeCopy(united, second.List(true), "C:\\second.kvl");
    const std::map<Key, int> u = Counts(united, "(second)");
    for (const auto& [key, unused] : all) {
      EXPECT_EQ(CountOf(u, key), std::max(CountOf(o, key), CountOf(t, key))) << what;
    }
    EXPECT_TRUE(MergeCopy(united, second.List(true), "C:\\second.kvl").Empty()) << what;

    // A merge with an unchanged document, or with itself, changes nothing.
    TPassList ours = first.List(false);
    EXPECT_TRUE(MergeChanges(base, ours, base, "C:\\base.kvl").Empty()) << what;
    EXPECT_TRUE(MergeChanges(base, ours, first.List(true), "C:\\first.kvl").Empty()) << what;
    EXPECT_TRUE(MergeCopy(ours, first.List(true), "C:\\first.kvl").Empty()) << what;
    EXPECT_EQ(Counts(ours), o) << what;
  }
}

}  // namespace
}  // namespace kvl
