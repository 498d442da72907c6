#include "lifecycle/item_rules.h"

#include "core/dates.h"

namespace kvl {

ItemTitleProblem CheckItemTitle(const TPassList& document, const std::string& typed,
                                const std::string* original) {
  if (typed.empty()) return ItemTitleProblem::kEmpty;
  if (original != nullptr && typed == *original) return ItemTitleProblem::kNone;
  if (document.TitleExists(ShortText(typed))) return ItemTitleProblem::kExists;
  return ItemTitleProblem::kNone;
}

std::string DateText(double date) {
  const CalendarDate d = DecodeDate(date);
  return std::to_string(d.Year) + "-" + std::to_string(d.Month) + "-" + std::to_string(d.Day);
}

}  // namespace kvl
