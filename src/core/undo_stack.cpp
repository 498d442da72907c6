#include "core/undo_stack.h"

#include <new>

namespace kvl {

void TUndoStack::DropOldest() {
  if (!items_.empty()) items_.pop_front();
}

TUndoStack::PushResult TUndoStack::Push(std::unique_ptr<TPassList> snapshot) {
  if (capacity_ > 0 && Count() >= capacity_) DropOldest();
  try {
    items_.push_back(std::move(snapshot));
    return PushResult::kPushed;
  } catch (const std::bad_alloc&) {
  }
  // push_back gives the strong guarantee: the snapshot is still ours.
  DropOldest();
  try {
    items_.push_back(std::move(snapshot));
    return PushResult::kPushedAfterDroppingOldest;
  } catch (const std::bad_alloc&) {
  }
  Clear();
  return PushResult::kDropped;
}

std::unique_ptr<TPassList> TUndoStack::Pop() {
  if (items_.empty()) return nullptr;
  std::unique_ptr<TPassList> top = std::move(items_.back());
  items_.pop_back();
  return top;
}

void TUndoStack::SetCapacity(int capacity) {
  capacity_ = capacity < 0 ? 0 : capacity;
  while (capacity_ > 0 && Count() > capacity_) DropOldest();
}

}  // namespace kvl
