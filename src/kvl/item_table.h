// A document's items as kvl reads them for output: their texts side by side in one buffer and
// a few bytes of bookkeeping each, in the order kvl shows them. Reading a large document for
// list or export takes little more memory than its file this way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/pass_list.h"

namespace kvl::cli {

// The order kvl shows items in: title order, with titles that title order holds equal (they
// differ only in the case of a to z) ordered by their bytes, then by the other texts and the
// date. A file keeps its items in a random order, so without this such items would come out in
// another order after every save.
bool ShownLess(const ItemView& a, const ItemView& b);

class ItemTable final : public ItemSink, public ItemSource {
 public:
  ItemTable() = default;
  ItemTable(const ItemTable&) = delete;
  ItemTable& operator=(const ItemTable&) = delete;
  ~ItemTable() override;

  void Reserve(std::size_t count, std::size_t textBytes) override;
  void Add(const ItemView& item) override;

  std::size_t Count() const override { return records_.size(); }

  // The orders a table can be put in: kShown, kvl's (ShownLess); kList, the list's (title
  // order, of equal titles the one added later first), which a save from the table keeps for a
  // strong document as a list's save does.
  enum class Order { kShown, kList };
  void Sort(Order order = Order::kShown);

  // The item at index (from 0): in the order Sort put them in, or as added since.
  ItemView Item(std::size_t index) const override;

 private:
  struct Record {
    std::size_t at;
    double modified;
    // A classic document's 255 bytes may take up to three times as many in UTF-8.
    std::array<std::uint16_t, 4> lengths;
  };
  const Record& RecordAt(std::size_t index) const {
    return records_[order_.empty() ? index : order_[index]];
  }
  ItemView View(const Record& record) const;

  std::vector<char> texts_;  // wiped when the table goes or outgrows it
  std::vector<Record> records_;
  std::vector<std::uint32_t> order_;  // shown order, once sorted
};

}  // namespace kvl::cli
