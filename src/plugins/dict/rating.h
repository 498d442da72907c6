// A password's mark from 0 to 100 and an explanation the user can act on. The mark follows ten
// times the power of ten of the guesses needed: more than a million guesses earn 60 (the lowest
// mark that is not dangerous), more than a hundred million 80 (the lowest safe mark). Passwords
// and explanations are UTF-8, and every length in them counts characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "plugins/dict/dict_settings.h"
#include "plugins/dict/word_lists.h"

namespace kvl::dict {

// The explanation fits the plug-in's text buffer (bytes), cut between characters.
inline constexpr std::size_t kMaxExplanation = 255;
// Marks below this are dangerous; a password shorter than the minimum length stays below it.
inline constexpr int kLowestFairMark = 60;
inline constexpr int kLowestSafeMark = 80;

struct Rating {
  int mark = 0;
  std::string explanation;
};

int MarkForGuesses(double log10Guesses);

Rating RatePassword(std::string_view password, const WordLists& lists, const DictSettings& settings,
                    int referenceYear);

}  // namespace kvl::dict
