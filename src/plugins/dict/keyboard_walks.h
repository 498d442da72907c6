// Keyboard walks: parts typed along neighbouring keys of the US (QWERTY) and French (AZERTY)
// typing keys or the keypad, with or without shift.
#pragma once

#include <string_view>
#include <vector>

#include "plugins/dict/estimator.h"

namespace kvl::dict {

// Appends a Keyboard match for every walk in password: each longest run of three or more
// neighbouring keys from each start, and walks in blocks, where each block of two or more keys
// goes one way and the next block starts one key over (down the columns "qaz" "wsx" "edc",
// along the rows "qwe" "asd" "zxc", "1q" "2w" "3e"), or back and forth ("zaq1" "2wsx").
void FindKeyboardWalks(PasswordView password, std::vector<Match>& matches);

// Whether each character of text (a part of a password's narrow form) is on a key next to the one
// before, on one layout.
bool IsKeyboardWalk(std::string_view text);

}  // namespace kvl::dict
