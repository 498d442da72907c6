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

std::vector<NodeLabel> TreeLabels(const TPassList& doc) {
  std::vector<NodeLabel> labels;
  labels.reserve(static_cast<std::size_t>(doc.ItemCount()));
  for (int i = 1; i <= doc.ItemCount(); ++i) {
    labels.push_back({doc.GetItem(i)->Title, ItemPicture(*doc.GetSafeStatus(i))});
  }
  return labels;
}

}  // namespace kvl
