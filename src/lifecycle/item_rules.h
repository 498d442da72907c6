// The checks of the insert and edit dialogs, and the date text of an item.
#pragma once

#include <string>

#include "core/pass_list.h"

namespace kvl {

enum class ItemTitleProblem { kNone, kEmpty, kExists };

// Whether a text fits an item of document: at most 255 bytes as the document stores it (UTF-8 in
// a strong document, the code page's bytes in a classic one). A character the code page lacks is
// counted in UTF-8: the save asks about it.
bool ItemTextFits(const TPassList& document, std::string_view text);

// typed: the title as typed; original: the edited item's title (empty when inserting). The
// duplicate test runs on the title cut to 255 bytes, and not for an unchanged title.
ItemTitleProblem CheckItemTitle(const TPassList& document, const std::string& typed,
                                const std::string* original);
ItemTitleProblem CheckItemTitle(const ItemSource& items, const std::string& typed,
                                const std::string* original);

// Year, month and day without leading zeros, joined by "-": 2004-3-7.
std::string DateText(double date);

}  // namespace kvl
