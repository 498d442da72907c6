// How the item tree follows the document after a change: the nodes it has are reused in place
// wherever they can be, since removing a node is by far the slowest step of a tree view (under
// Wine it costs about a hundred times a rename).
#pragma once

#include <string>
#include <vector>

#include "core/pass_list.h"

namespace kvl {

// Pictures of the skin's icon list shown by the tree's item nodes: plain, red (out of date, or
// rated dangerous), yellow (rated normal), green (rated safe).
inline constexpr int kItemPicture = 0;
inline constexpr int kOldItemPicture = 1;
inline constexpr int kNormalItemPicture = 2;
inline constexpr int kSafeItemPicture = 3;

// The picture of an item's node, decided from the item's status alone, so that it follows the
// item through inserts, deletes and undo: the one place every node's picture comes from. A rated
// item shows its rank; otherwise an out-of-date item is red.
int ItemPicture(const TSafeStatus& status);

// One step over the tree's nodes in order. A cursor starts at the first node; kKeep and kRename
// give the node under it the next wanted title (kRename when its text differs) and move on;
// kInsert puts a new node with the next wanted title before the cursor; kRemove removes the node
// under the cursor.
enum class NodeStep { kKeep, kRename, kInsert, kRemove };

// The steps that turn nodes showing `shown` into one node per title of `wanted`, in order. An
// item inserted, deleted or moved by an edit costs one insert and one removal at most, never a
// rename of every node in between.
std::vector<NodeStep> PlanTreeUpdate(const std::vector<std::string>& shown,
                                     const std::vector<std::string>& wanted);

}  // namespace kvl
