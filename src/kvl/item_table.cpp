#include "kvl/item_table.h"

#include <algorithm>
#include <tuple>

#include "core/burn.h"

namespace kvl::cli {
bool ShownLess(const ItemView& a, const ItemView& b) {
  if (TitleLess(a.Title, b.Title)) return true;
  if (TitleLess(b.Title, a.Title)) return false;
  return std::tie(a.Title, a.User, a.Password, a.Comment, a.Modified) <
         std::tie(b.Title, b.User, b.Password, b.Comment, b.Modified);
}

ItemTable::~ItemTable() {
  BurnBytes(texts_.data(), texts_.size());
}

void ItemTable::Reserve(std::size_t count, std::size_t textBytes) {
  records_.reserve(records_.size() + count);
  if (texts_.capacity() - texts_.size() < textBytes) {
    std::vector<char> bigger;
    bigger.reserve(texts_.size() + textBytes);
    bigger.assign(texts_.begin(), texts_.end());
    BurnBytes(texts_.data(), texts_.size());
    texts_.swap(bigger);
  }
}

// The longest text a document gives: a classic one's 255 bytes, each three bytes of UTF-8.
constexpr std::size_t kMaxText = 3 * kShortTextMax;

void ItemTable::Add(const ItemView& item) {
  const std::string_view texts[] = {item.Title, item.User, item.Password, item.Comment};
  std::size_t size = 0;
  for (std::string_view text : texts) size += std::min(text.size(), kMaxText);
  // Beyond what was reserved the buffer doubles; the old one is wiped.
  if (texts_.capacity() - texts_.size() < size) Reserve(0, std::max(size, texts_.capacity()));
  Record record{texts_.size(), item.Modified, {}};
  for (std::size_t f = 0; f < 4; ++f) {
    const std::string_view text = texts[f].substr(0, kMaxText);
    record.lengths[f] = static_cast<std::uint16_t>(text.size());
    texts_.insert(texts_.end(), text.begin(), text.end());
  }
  records_.push_back(record);
  order_.clear();
}

ItemView ItemTable::Item(std::size_t index) const {
  return View(RecordAt(index));
}

ItemView ItemTable::View(const Record& r) const {
  const char* at = texts_.data() + r.at;
  ItemView view;
  std::string_view* fields[] = {&view.Title, &view.User, &view.Password, &view.Comment};
  for (std::size_t f = 0; f < 4; ++f) {
    *fields[f] = {at, r.lengths[f]};
    at += r.lengths[f];
  }
  view.Modified = r.modified;
  return view;
}

void ItemTable::Sort(Order order) {
  // Small keys held side by side, so that most comparisons never leave the array.
  struct Key {
    std::uint64_t prefix;
    std::uint32_t index;
  };
  std::vector<Key> keys(records_.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    keys[i] = {TitlePrefix(View(records_[i]).Title), static_cast<std::uint32_t>(i)};
  }
  std::sort(keys.begin(), keys.end(), [this, order](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const ItemView x = View(records_[a.index]), y = View(records_[b.index]);
    if (order == Order::kShown) return ShownLess(x, y);
    if (TitleLess(x.Title, y.Title)) return true;
    if (TitleLess(y.Title, x.Title)) return false;
    return a.index > b.index;
  });
  order_.resize(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) order_[i] = keys[i].index;
  // The keys hold the first bytes of every title.
  BurnBytes(keys.data(), keys.size() * sizeof(Key));
}

}  // namespace kvl::cli
