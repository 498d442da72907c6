#include "lifecycle/refused_text.h"

namespace kvl {

RefusedText RefusedTextOf(const TPassList& document) {
  const TPassList::Items items(document);
  RefusedText refused{FindRefusedText(document.Header(), document.MasterPassword, items), {}};
  if (refused && refused.refusal.field <= TextField::kComment &&
      refused.refusal.item < items.Count()) {
    refused.title = std::string(items.Item(refused.refusal.item).Title);
  }
  return refused;
}

}  // namespace kvl
