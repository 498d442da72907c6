// The common passwords, English words and names the estimator looks words up in, each word with
// its rank (1 = most common).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

  // The entries of every list sorted, as written (Forward) or written backwards. A Span is the
  // part of one of them whose entries share their first `depth` bytes: walking a password's bytes
  // from a start through spans tells how far any entry could still match, so that the estimator
  // stops looking up longer parts once none can.
  enum class Direction { Forward, Backward };
  struct Span {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    bool Empty() const { return begin == end; }
  };
  Span Everything(Direction direction) const;
  // The entries of span (sharing `depth` bytes) whose next byte is c.
  Span Narrow(Direction direction, Span span, std::size_t depth, char c) const;
  // Whether an entry of span (sharing `depth` bytes) is those bytes alone: a lookup of them
  // finds a listed entry then, and only then.
  bool EndsAt(Direction direction, Span span, std::size_t depth) const {
    return !span.Empty() && Sorted(direction)[span.begin].size() == depth;
  }

 private:
  // Hashes a lookup's bytes without copying them into a string first.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  using WordMap = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

  static std::size_t Index(ListKind list) { return static_cast<std::size_t>(list); }
  void Unpack(std::size_t index, const PackedList& list);
  // ends: where each list's entries end in the forward entries, as unpacked.
  void SortEntries(const std::array<std::size_t, kListCount + 1>& ends);
  const std::vector<std::string>& Sorted(Direction direction) const {
    return sorted_[static_cast<std::size_t>(direction)];
  }

  std::array<WordMap, kListCount> words_;
  std::array<std::vector<std::string>, 2> sorted_;  // indexed by Direction
  std::size_t longest_ = 0;
};

}  // namespace kvl::dict
