#include "lifecycle/tree_rules.h"

#include "plugins/security_check.h"

namespace kvl {

int ItemPicture(const TSafeStatus& status) {
  if (status.MarkCount > 0) {
    switch (RankOf(SecurityMark(status.AverageMark))) {
      case Rank::kDangerous: return kOldItemPicture;
      case Rank::kNormal: return kNormalItemPicture;
      case Rank::kSafe: return kSafeItemPicture;
    }
  }
  return status.OutOfDate ? kOldItemPicture : kItemPicture;
}

std::vector<NodeStep> PlanTreeUpdate(const std::vector<std::string>& shown,
                                     const std::vector<std::string>& wanted) {
  std::vector<NodeStep> steps;
  steps.reserve(shown.size() + wanted.size());
  std::size_t node = 0;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    // A node whose item went: the next node already shows the wanted title.
    if (node + 1 < shown.size() && shown[node] != wanted[i] && shown[node + 1] == wanted[i]) {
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
