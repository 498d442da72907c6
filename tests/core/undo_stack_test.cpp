#include "core/undo_stack.h"

#include <gtest/gtest.h>

namespace kvl {
namespace {

std::unique_ptr<TPassList> Snapshot(const std::string& name) {
  auto list = std::make_unique<TPassList>();
  list->UserName = name;
  return list;
}

std::string PopName(TUndoStack& stack) {
  auto top = stack.Pop();
  return top ? top->UserName : "(null)";
}

TEST(UndoStack, PushPopInStackOrder) {
  TUndoStack stack;
  EXPECT_EQ(stack.GetTopItem(), nullptr);
  EXPECT_EQ(stack.Pop(), nullptr);
  stack.Push(Snapshot("1"));
  stack.Push(Snapshot("2"));
  EXPECT_EQ(stack.Count(), 2);
  EXPECT_EQ(stack.GetTopItem()->UserName, "2");
  EXPECT_EQ(stack.Count(), 2);
  EXPECT_EQ(PopName(stack), "2");
  EXPECT_EQ(PopName(stack), "1");
  EXPECT_EQ(PopName(stack), "(null)");
  stack.Push(Snapshot("3"));
  stack.Clear();
  EXPECT_EQ(stack.Count(), 0);
  EXPECT_EQ(stack.GetTopItem(), nullptr);
}

TEST(UndoStack, CapacityDiscardsTheOldest) {
  struct Case {
    int capacity;
    int pushes;
    std::vector<std::string> pops;
  };
  const Case cases[] = {
      {2, 3, {"3", "2", "(null)"}},
      {1, 2, {"2", "(null)"}},
      {0, 4, {"4", "3", "2", "1", "(null)"}},  // 0: no limit
  };
  for (const Case& c : cases) {
    TUndoStack stack;
    stack.SetCapacity(c.capacity);
    for (int i = 1; i <= c.pushes; ++i) {
      EXPECT_EQ(stack.Push(Snapshot(std::to_string(i))), TUndoStack::PushResult::kPushed);
    }
    for (const auto& name : c.pops) EXPECT_EQ(PopName(stack), name) << "capacity " << c.capacity;
  }
}

TEST(UndoStack, LoweredCapacityDropsTheOldestAtOnce) {
  TUndoStack stack;
  for (int i = 1; i <= 5; ++i) stack.Push(Snapshot(std::to_string(i)));
  stack.SetCapacity(2);
  EXPECT_EQ(stack.Count(), 2);
  EXPECT_EQ(PopName(stack), "5");
  EXPECT_EQ(PopName(stack), "4");
  stack.SetCapacity(-3);  // nonsense counts as no limit
  EXPECT_EQ(stack.Capacity(), 0);
}

}  // namespace
}  // namespace kvl
