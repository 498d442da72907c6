// Items as people keep them, made from a seed: the benchmark programs' documents.
#pragma once

#include <cstddef>
#include <random>
#include <string>

#include "core/dates.h"
#include "core/pass_list.h"

namespace kvl::bench {

// No text made here holds a tilde: a search for one reads every item.
inline std::string RandomText(std::mt19937& rng, int minLen, int maxLen) {
  static constexpr char kChars[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .-_@!#";
  std::uniform_int_distribution<int> len(minLen, maxLen);
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kChars - 2);
  std::string s(static_cast<std::size_t>(len(rng)), ' ');
  for (char& c : s) c = kChars[pick(rng)];
  return s;
}

// A site or account name, a user name, a password, sometimes a note; changed some day this
// century.
inline TPassItem RandomItem(std::mt19937& rng) {
  TPassItem item;
  item.Title = RandomText(rng, 8, 30);
  item.User = RandomText(rng, 5, 24);
  item.Password = RandomText(rng, 8, 24);
  item.Comment = rng() % 3 == 0 ? RandomText(rng, 10, 80) : std::string();
  item.Modified = EncodeDate(2000 + static_cast<int>(rng() % 25), 1 + static_cast<int>(rng() % 12),
                             1 + static_cast<int>(rng() % 28));
  return item;
}

}  // namespace kvl::bench
