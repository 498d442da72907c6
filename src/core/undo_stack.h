// A stack of whole-document snapshots for undo and redo.
#pragma once

#include <deque>
#include <memory>

#include "core/pass_list.h"

namespace kvl {

class TUndoStack {
 public:
  // How a push went when memory ran short; the window turns these into warnings.
  enum class PushResult {
    kPushed,
    kPushedAfterDroppingOldest,  // no room at first: the oldest snapshot made way
    kDropped,                    // still no room: the stack was emptied, the snapshot freed
  };

  TUndoStack() = default;
  TUndoStack(const TUndoStack&) = delete;
  TUndoStack& operator=(const TUndoStack&) = delete;

  // The newest snapshot, or null; the stack keeps it.
  const TPassList* GetTopItem() const { return items_.empty() ? nullptr : items_.back().get(); }

  // Takes the snapshot over. At capacity the oldest snapshot is discarded first.
  PushResult Push(std::unique_ptr<TPassList> snapshot);

  // The newest snapshot, handed to the caller; null when empty.
  std::unique_ptr<TPassList> Pop();

  void Clear() { items_.clear(); }

  int Count() const { return static_cast<int>(items_.size()); }

  // The largest number of snapshots kept; 0 for no limit. Lowering it below Count discards the
  // oldest snapshots at once.
  int Capacity() const { return capacity_; }
  void SetCapacity(int capacity);

 private:
  void DropOldest();

  std::deque<std::unique_ptr<TPassList>> items_;  // oldest first
  int capacity_ = 0;
};

}  // namespace kvl
