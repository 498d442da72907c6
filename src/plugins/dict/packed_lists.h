// The word lists as the build packs them into the program (make_word_lists.py): sorted,
// front-coded, with ranks where the source gives them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvl::dict {

enum class ListKind { Passwords, Words, Names };
inline constexpr std::size_t kListCount = 3;

struct PackedList {
  const unsigned char* bytes;
  std::size_t size;
  bool ranked;             // each entry carries its rank
  std::uint32_t flatRank;  // the rank of every entry of an unranked list
};

// Indexed by ListKind.
extern const PackedList kPackedLists[kListCount];

}  // namespace kvl::dict
