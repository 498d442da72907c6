// A list of kMaxListSize bytes built to be slow for a reader that scans every section for each
// lookup: a thousand newer entries, each read with its hundred description lines (all missing, so
// every lookup searches to the end), whose sections come after a hundred thousand others.
#pragma once

#include <string>

#include "update/update_list.h"

namespace kvl::update {

inline std::string SlowList() {
  std::string list = "[General]\nTotal=" + std::to_string(kMaxEntries) + "\n";
  for (int i = 1; i <= kMaxEntries; ++i)
    list += std::to_string(i) + "=s" + std::to_string(i) + "\n";
  std::string entries;
  for (int i = 1; i <= kMaxEntries; ++i) {
    entries += "[s" + std::to_string(i) +
               "]\nDate=20991231\nDescNum=" + std::to_string(kMaxDescLines) + "\n";
  }
  // The others' names are as long as the entries' and differ from them only at the end.
  for (int i = 0; list.size() + entries.size() + 16 <= kMaxListSize; ++i) {
    list += "[s" + std::to_string(1000000 + i) + "]\n";
  }
  return list + entries;
}

}  // namespace kvl::update
