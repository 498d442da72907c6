#include "lifecycle/tree_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

namespace kvl {
namespace {

using Titles = std::vector<std::string>;

// Runs the steps over nodes showing `shown`, as the window does; the labels the nodes show
// afterwards, or nullopt when a step has no node or label to work on.
template <typename Label>
std::optional<std::vector<Label>> Apply(std::vector<Label> nodes, const std::vector<Label>& wanted,
                                        const std::vector<NodeStep>& steps) {
  std::size_t cursor = 0;
  std::size_t next = 0;
  for (NodeStep step : steps) {
    if (step == NodeStep::kRemove) {
      if (cursor == nodes.size()) return std::nullopt;
      nodes.erase(nodes.begin() + static_cast<std::ptrdiff_t>(cursor));
      continue;
    }
    if (next == wanted.size()) return std::nullopt;
    if (step == NodeStep::kInsert) {
      nodes.insert(nodes.begin() + static_cast<std::ptrdiff_t>(cursor++), wanted[next++]);
      continue;
    }
    if (cursor == nodes.size()) return std::nullopt;
    if ((step == NodeStep::kKeep) != (nodes[cursor] == wanted[next])) return std::nullopt;
    nodes[cursor++] = wanted[next++];
  }
  return nodes;
}

TEST(TreeRules, EachChangeCostsOnlyTheNodesItTouches) {
  constexpr NodeStep K = NodeStep::kKeep, R = NodeStep::kRename, I = NodeStep::kInsert,
                     X = NodeStep::kRemove;
  struct Case {
    const char* what;
    Titles shown;
    Titles wanted;
    std::vector<NodeStep> steps;
  };
  const Case cases[] = {
      {"nothing changed", {"a", "b", "c"}, {"a", "b", "c"}, {K, K, K}},
      {"insert", {"a", "c", "d"}, {"a", "b", "c", "d"}, {K, I, K, K}},
      {"insert last", {"a", "b"}, {"a", "b", "c"}, {K, K, I}},
      {"delete", {"a", "b", "c", "d"}, {"a", "c", "d"}, {K, X, K, K}},
      {"delete last", {"a", "b", "c"}, {"a", "b"}, {K, K, X}},
      {"edit in place", {"a", "b", "c"}, {"a", "B", "c"}, {K, R, K}},
      {"edit to the top", {"b", "c", "d", "x"}, {"a", "b", "c", "d"}, {I, K, K, K, X}},
      {"edit to the end", {"a", "b", "c", "d"}, {"b", "c", "d", "e"}, {X, K, K, K, I}},
      {"open into an empty tree", {}, {"a", "b"}, {I, I}},
      {"close", {"a", "b"}, {}, {X, X}},
      {"another document", {"a", "b"}, {"x", "y", "z"}, {R, R, I}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<NodeStep> steps = PlanTreeUpdate(c.shown, c.wanted);
    EXPECT_EQ(steps, c.steps);
    EXPECT_EQ(Apply(c.shown, c.wanted, steps), c.wanted);
  }
}

// Whatever the two lists, the steps leave exactly the wanted titles, in order.
TEST(TreeRules, AnyTreeEndsShowingTheDocument) {
  std::mt19937 rng(11);
  auto list = [&] {
    Titles titles(rng() % 12);
    for (std::string& title : titles) title = std::string(1, static_cast<char>('a' + rng() % 6));
    return titles;
  };
  for (int round = 0; round < 5000; ++round) {
    const Titles shown = list();
    const Titles wanted = list();
    const std::vector<NodeStep> steps = PlanTreeUpdate(shown, wanted);
    ASSERT_EQ(Apply(shown, wanted, steps), wanted) << "round " << round;
    ASSERT_LE(steps.size(), shown.size() + wanted.size());
  }
}

TPassItem Titled(std::string title) {
  TPassItem item;
  item.Title = std::move(title);
  return item;
}

// Whatever the document's size, a change to one item changes one label, or two when an edit
// moves the item: the tree is never walked to follow it, pictures included.
TEST(TreeRules, AChangeToOneItemChangesOneNode) {
  struct Case {
    const char* what;
    void (*change)(TPassList&);
    std::ptrdiff_t steps;
  };
  const Case cases[] = {
      {"insert", [](TPassList& d) { d.AddItem(Titled("m new")); }, 1},
      {"delete", [](TPassList& d) { d.DelItem(500); }, 1},
      {"edit in place", [](TPassList& d) { d.EditItem(500, Titled(d.GetItem(500)->Title + "x")); },
       1},
      {"edit to the end", [](TPassList& d) { d.EditItem(3, Titled("zzz")); }, 2},
      {"rated",
       [](TPassList& d) {
         *d.GetSafeStatus(300) = {1, "", 95.0, false};
       },
       1},
      {"out of date", [](TPassList& d) { d.GetSafeStatus(1)->OutOfDate = true; }, 1},
      {"undo of a rating", [](TPassList& d) { *d.GetSafeStatus(700) = {}; }, 1},
  };
  std::vector<TPassItem> items;
  for (int i = 0; i < 1000; ++i) items.push_back(Titled("t" + std::to_string(i)));
  TPassList doc;
  doc.AddItems(std::move(items));
  *doc.GetSafeStatus(700) = {1, "", 95.0, false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TPassList before;
    before.Assign(doc);
    const std::vector<NodeLabel> shown = TreeLabels(before);
    TPassList after;
    after.Assign(doc);
    c.change(after);
    const std::vector<NodeLabel> wanted = TreeLabels(after);
    const std::vector<NodeStep> steps = PlanTreeUpdate(shown, wanted);
    EXPECT_EQ(
        std::count_if(steps.begin(), steps.end(), [](NodeStep s) { return s != NodeStep::kKeep; }),
        c.steps);
    EXPECT_EQ(Apply(shown, wanted, steps), wanted);
  }
}

}  // namespace
}  // namespace kvl
