#include "plugins/dict/word_lists.h"

#include <algorithm>

namespace kvl::dict {

const WordLists& WordLists::Builtin() {
  static const WordLists lists(kPackedLists);
  return lists;
}

WordLists::WordLists(const PackedList (&packed)[kListCount]) {
  for (std::size_t i = 0; i < kListCount; ++i) Unpack(i, packed[i]);
}

void WordLists::Unpack(std::size_t index, const PackedList& list) {
  auto& words = words_[index];
  std::string word;
  std::size_t at = 0;
  while (at < list.size) {
    const std::size_t shared = list.bytes[at++];
    if (shared > word.size()) return;
    word.resize(shared);
    while (at < list.size && list.bytes[at] != 0)
      word.push_back(static_cast<char>(list.bytes[at++]));
    if (at++ >= list.size) return;
    std::uint32_t rank = list.flatRank;
    if (list.ranked) {
      rank = 0;
      for (int shift = 0;; shift += 7) {
        if (at >= list.size || shift > 28) return;
        const unsigned char byte = list.bytes[at++];
        rank |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) break;
      }
    }
    words.emplace(word, std::max<std::uint32_t>(rank, 1));
    longest_ = std::max(longest_, word.size());
  }
}

std::optional<std::uint32_t> WordLists::Rank(ListKind list, std::string_view word) const {
  const auto& words = words_[Index(list)];
  auto found = words.find(std::string(word));
  if (found == words.end()) return std::nullopt;
  return found->second;
}

}  // namespace kvl::dict
