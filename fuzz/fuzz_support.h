// Helpers shared by the fuzz targets: a check that stops the fuzzer with a message, document
// comparison, and the writing of seed inputs.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/pass_list.h"

// Unlike assert, stays on in release builds: a failed invariant must reach libFuzzer as a crash.
#define KVL_FUZZ_CHECK(cond)                                                              \
  do {                                                                                    \
    if (!(cond)) {                                                                        \
      std::fprintf(stderr, "invariant failed: %s at %s:%d\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (false)

namespace kvl::fuzz {

inline std::vector<TPassItem> ItemsOf(const TPassList& list) {
  std::vector<TPassItem> items;
  for (int i = 1; i <= list.ItemCount(); ++i) items.push_back(*list.GetItem(i));
  return items;
}

inline bool SameTitleRank(const std::string& a, const std::string& b) {
  return !TitleLess(a, b) && !TitleLess(b, a);
}

// True when both lists hold the same items in title order. A file keeps no order among items
// whose titles are equal in title order, so each run of such items is compared as a multiset.
inline bool SameItems(const TPassList& a, const TPassList& b) {
  std::vector<TPassItem> x = ItemsOf(a);
  std::vector<TPassItem> y = ItemsOf(b);
  if (x.size() != y.size()) return false;
  auto key = [](const TPassItem& i) {
    return std::tie(i.Title, i.User, i.Password, i.Comment, i.Modified);
  };
  auto byKey = [&key](const TPassItem& l, const TPassItem& r) { return key(l) < key(r); };
  std::size_t begin = 0;
  while (begin < x.size()) {
    std::size_t end = begin + 1;
    while (end < x.size() && SameTitleRank(x[begin].Title, x[end].Title)) ++end;
    for (std::size_t i = begin; i < end; ++i) {
      if (!SameTitleRank(x[begin].Title, y[i].Title)) return false;
    }
    if (end < y.size() && SameTitleRank(x[begin].Title, y[end].Title)) return false;
    std::sort(x.begin() + static_cast<long>(begin), x.begin() + static_cast<long>(end), byKey);
    std::sort(y.begin() + static_cast<long>(begin), y.begin() + static_cast<long>(end), byKey);
    if (!std::equal(x.begin() + static_cast<long>(begin), x.begin() + static_cast<long>(end),
                    y.begin() + static_cast<long>(begin))) {
      return false;
    }
    begin = end;
  }
  return true;
}

inline bool SameDocument(const TPassList& a, const TPassList& b) {
  return a.UserName == b.UserName && a.PassHint == b.PassHint && a.NeedCheck == b.NeedCheck &&
         SameItems(a, b);
}

inline void WriteSeed(const std::string& folder, const std::string& name,
                      const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(folder + "/" + name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write seed %s/%s\n", folder.c_str(), name.c_str());
    std::exit(1);
  }
}

// Seeds are written by the targets themselves when KVL_FUZZ_SEEDS names a folder, so that the
// committed corpus always matches the input layout the target reads. A target's
// LLVMFuzzerInitialize returns this: with the variable set, the seeds are written and the
// process ends instead of fuzzing.
inline int WriteSeedsWhenAsked(void (*writeSeeds)(const std::string& folder)) {
  if (const char* folder = std::getenv("KVL_FUZZ_SEEDS")) {
    writeSeeds(folder);
    std::exit(0);
  }
  return 0;
}

}  // namespace kvl::fuzz
