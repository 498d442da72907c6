// How the item tree follows the document after a change: the nodes it has are reused in place
// wherever they can be, since removing a node is by far the slowest step of a tree view (under
// Wine it costs about a hundred times a rename), and a node whose title and picture stay is not
// touched at all, so a change to one item costs one node whatever the document's size.
#pragma once

#include <string>
#include <string_view>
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

// What an item's node shows. The title is viewed, not copied: a label lives no longer than the
// text it was made from.
struct NodeLabel {
  std::string_view Title;
  int Picture = kItemPicture;

  bool operator==(const NodeLabel&) const = default;
};

// The label of every item's node, in the document's order.
std::vector<NodeLabel> TreeLabels(const TPassList& doc);

// One step over the tree's nodes in order. A cursor starts at the first node; kKeep and kRename
// give the node under it the next wanted label (kRename when it shows another) and move on;
// kInsert puts a new node with the next wanted label before the cursor; kRemove removes the node
// under the cursor.
enum class NodeStep { kKeep, kRename, kInsert, kRemove };

// The steps that turn nodes showing `shown` into one node per label of `wanted`, in order. An
// item inserted, deleted or moved by an edit costs one insert and one removal at most, never a
// rename of every node in between. Labels are anything compared with ==.
template <typename Label>
std::vector<NodeStep> PlanTreeUpdate(const std::vector<Label>& shown,
                                     const std::vector<Label>& wanted) {
  std::vector<NodeStep> steps;
  steps.reserve(shown.size() + wanted.size());
  std::size_t node = 0;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // A node whose item went: the next node already shows the wanted label.
    if (node + 1 < shown.size() && !(shown[node] == wanted[i]) && shown[node + 1] == wanted[i]) {
      steps.push_back(NodeStep::kRemove);
      ++node;
    }
    if (node == shown.size()) {
      steps.push_back(NodeStep::kInsert);
    } else if (shown[node] == wanted[i]) {
      steps.push_back(NodeStep::kKeep);
      ++node;
    } else if (i + 1 < wanted.size() && wanted[i + 1] == shown[node]) {
      // A new item: the node under the cursor belongs to the next one.
      steps.push_back(NodeStep::kInsert);
    } else {
      steps.push_back(NodeStep::kRename);
      ++node;
    }
  }
  steps.insert(steps.end(), shown.size() - node, NodeStep::kRemove);
  return steps;
}

}  // namespace kvl
