#include "lifecycle/search_rules.h"

#include <algorithm>

namespace kvl {

int FindItem(const TPassList& document, const std::string& text, int from, int to) {
  if (text.empty()) return 0;
  for (int i = std::max(from, 1); i <= std::min(to, document.ItemCount()); ++i) {
    const TPassItem& item = *document.GetItem(i);
    for (const std::string* field : {&item.Title, &item.User, &item.Password, &item.Comment}) {
      if (field->find(text) != std::string::npos) return i;
    }
  }
  return 0;
}

}  // namespace kvl
