// Copying every item of another document into the open one.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/pass_list.h"

namespace kvl {

// What a copied item's title gets when the target holds it: "(<source base name>)".
std::string CopySuffix(const std::string& sourcePath);

// The title a copied item gets in target: while target holds it, "(<source base name>)" is
// appended (cut to 255 bytes). When appending no longer changes a full-length title, the title is
// shortened to make room, and if even that clashes a number "(2)", "(3)", ... is used, so the
// loop always ends with a title target does not hold. Every cut falls between characters.
std::string UniqueCopyTitle(const TPassList& target, std::string title,
                            const std::string& sourcePath);

// The same rule over any set of titles: taken tells whether a title is in use.
std::string UniqueCopyTitle(const std::function<bool(std::string_view)>& taken, std::string title,
                            const std::string& sourcePath);

// Adds copies of source's items (dates kept, fresh statuses) to target with unique titles.
void CopyItems(TPassList& target, const TPassList& source, const std::string& sourcePath);

}  // namespace kvl
