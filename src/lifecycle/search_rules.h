// Searching the items for a text.
#pragma once

#include <string>

#include "core/pass_list.h"

namespace kvl {

// The first item among positions from..to (inclusive) whose title, user name, password or
// comment holds text as a run of the same bytes; 0 when none does (or the range is empty).
int FindItem(const TPassList& document, const std::string& text, int from, int to);

}  // namespace kvl
