#include "lifecycle/item_rules.h"

#include "core/burn.h"
#include "core/dates.h"
#include "core/document_texts.h"

namespace kvl {

bool ItemTextFits(const TPassList& document, std::string_view text) {
  if (text.size() <= kShortTextMax) return true;  // no page takes more bytes than UTF-8
  SecretText stored;
  stored.text.reserve(text.size());
  if (!TextToStore(VersionWritten(document.Format), text, stored.text)) return false;
  return stored.text.size() <= kShortTextMax;
}

ItemTitleProblem CheckItemTitle(const TPassList& document, const std::string& typed,
                                const std::string* original) {
  return CheckItemTitle(TPassList::Items(document), typed, original);
}

ItemTitleProblem CheckItemTitle(const ItemSource& items, const std::string& typed,
                                const std::string* original) {
  if (typed.empty()) return ItemTitleProblem::kEmpty;
  if (original != nullptr && typed == *original) return ItemTitleProblem::kNone;
  const std::string title = ShortText(typed);
  for (std::size_t i = 0; i < items.Count(); ++i) {
    if (items.Item(i).Title == title) return ItemTitleProblem::kExists;
  }
  return ItemTitleProblem::kNone;
}

std::string DateText(double date) {
  const CalendarDate d = DecodeDate(date);
  return std::to_string(d.Year) + "-" + std::to_string(d.Month) + "-" + std::to_string(d.Day);
}

}  // namespace kvl
