#include "lifecycle/tree_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>

namespace kvl {
namespace {

using Titles = std::vector<std::string>;

// Runs the steps over nodes showing `shown`, as the window does; the titles the nodes show
// afterwards, or nullopt when a step has no node or title to work on.
std::optional<Titles> Apply(Titles nodes, const Titles& wanted,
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

}  // namespace
}  // namespace kvl
