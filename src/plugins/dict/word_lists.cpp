#include "plugins/dict/word_lists.h"

#include <algorithm>

namespace kvl::dict {

const WordLists& WordLists::Builtin() {
  static const WordLists lists(kPackedLists);
  return lists;
}

WordLists::WordLists(const PackedList (&packed)[kListCount]) {
  auto& forward = sorted_[static_cast<std::size_t>(Direction::Forward)];
  std::array<std::size_t, kListCount + 1> ends{};
  for (std::size_t i = 0; i < kListCount; ++i) {
    Unpack(i, packed[i]);
    ends[i + 1] = forward.size();
  }
  SortEntries(ends);
}

void WordLists::SortEntries(const std::array<std::size_t, kListCount + 1>& ends) {
  auto& forward = sorted_[static_cast<std::size_t>(Direction::Forward)];
  auto& backward = sorted_[static_cast<std::size_t>(Direction::Backward)];
  // Each packed list comes sorted: merging them is enough (and quicker to start with).
  bool runsSorted = true;
  for (std::size_t i = 0; i < kListCount; ++i) {
    runsSorted =
        runsSorted && std::is_sorted(forward.begin() + static_cast<std::ptrdiff_t>(ends[i]),
                                     forward.begin() + static_cast<std::ptrdiff_t>(ends[i + 1]));
  }
  if (runsSorted) {
    for (std::size_t i = 2; i <= kListCount; ++i) {
      std::inplace_merge(forward.begin(),
                         forward.begin() + static_cast<std::ptrdiff_t>(ends[i - 1]),
                         forward.begin() + static_cast<std::ptrdiff_t>(ends[i]));
    }
  } else {
    std::sort(forward.begin(), forward.end());
  }
  forward.erase(std::unique(forward.begin(), forward.end()), forward.end());
  forward.shrink_to_fit();
  backward.reserve(forward.size());
  for (const std::string& entry : forward) backward.emplace_back(entry.rbegin(), entry.rend());
  std::sort(backward.begin(), backward.end());
}

WordLists::Span WordLists::Everything(Direction direction) const {
  return {0, static_cast<std::uint32_t>(Sorted(direction).size())};
}

WordLists::Span WordLists::Narrow(Direction direction, Span span, std::size_t depth, char c) const {
  const auto& entries = Sorted(direction);
  // Within the span, entries that end at depth come first, then the rest by their next byte,
  // which std::string orders as unsigned.
  const auto next = [depth](const std::string& entry) {
    return entry.size() > depth ? static_cast<int>(static_cast<unsigned char>(entry[depth])) : -1;
  };
  const int wanted = static_cast<unsigned char>(c);
  const auto first = entries.begin() + span.begin;
  const auto last = entries.begin() + span.end;
  const auto from =
      std::partition_point(first, last, [&](const auto& e) { return next(e) < wanted; });
  const auto to =
      std::partition_point(from, last, [&](const auto& e) { return next(e) == wanted; });
  return {static_cast<std::uint32_t>(from - entries.begin()),
          static_cast<std::uint32_t>(to - entries.begin())};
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
    sorted_[static_cast<std::size_t>(Direction::Forward)].push_back(word);
    longest_ = std::max(longest_, word.size());
  }
}

std::optional<std::uint32_t> WordLists::Rank(ListKind list, std::string_view word) const {
  const auto& words = words_[Index(list)];
  auto found = words.find(word);
  if (found == words.end()) return std::nullopt;
  return found->second;
}

}  // namespace kvl::dict
