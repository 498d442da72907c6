// The common passwords, English words and names the estimator looks words up in, each word with
// its rank (1 = most common).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "plugins/dict/packed_lists.h"

namespace kvl::dict {

class WordLists {
 public:
  // The lists built into the program, unpacked on first use.
  static const WordLists& Builtin();

  // Unpacks lists in the packed form; a list whose bytes end early keeps the entries read so far.
  explicit WordLists(const PackedList (&packed)[kListCount]);

  std::optional<std::uint32_t> Rank(ListKind list, std::string_view word) const;
  std::size_t Size(ListKind list) const { return words_[Index(list)].size(); }
  // Longest entry over all lists: no longer part of a password needs looking up.
  std::size_t LongestWord() const { return longest_; }

 private:
  static std::size_t Index(ListKind list) { return static_cast<std::size_t>(list); }
  void Unpack(std::size_t index, const PackedList& list);

  std::array<std::unordered_map<std::string, std::uint32_t>, kListCount> words_;
  std::size_t longest_ = 0;
};

}  // namespace kvl::dict
