// The last step of the estimate: the split of a password into the matches found in it, and the
// runs no match explains, that an attacker needs the fewest guesses for.
#pragma once

#include <string_view>
#include <vector>

#include "plugins/dict/estimator.h"

namespace kvl::dict {

// The cheapest split of password over matches (any ranges of its characters, overlapping as they
// may), in password order and covering it whole; no split for an empty password.
Estimate CheapestSplit(PasswordView password, std::vector<Match> matches);

}  // namespace kvl::dict
