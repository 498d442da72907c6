// The fill style language: a macro text such as "^n^t^p^r" that says what to type into another
// program for one password item, and the history of the styles used most recently.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pass_list.h"
#include "settings/settings.h"

namespace kvl {

// The text to type for item (UTF-8), or nullopt on a style error (a caret at the end, an unknown
// code, a "^h" without two hexadecimal digits). Characters 9 and 13 in the result ask for TAB and
// RETURN; "^h" with a code above 7F is that byte's Windows-1252 character. The style is read byte
// by byte (no byte of a UTF-8 character is a caret); the item's fields are copied as they are,
// never expanded.
std::optional<std::string> ExpandFillStyle(std::string_view style, const TPassItem& item);

// Puts style at the top of the fill history (settings.History, most recent first): a copy
// further down moves up, and a new style pushes the oldest out once HisMaxNum are kept.
void RememberFillStyle(Settings& settings, const std::string& style);

// After HisMaxNum was lowered: the history keeps only its first HisMaxNum styles.
void CutFillHistory(Settings& settings);

// The styles the fill dialog offers, most recent first.
std::vector<std::string> FillHistory(const Settings& settings);

// A macro code the fill dialog's menu inserts into a style goes right after the selection and is
// selected, but for "^h", which leaves a caret after it, ready for the two digits.
bool MacroAwaitsDigits(std::string_view code);

}  // namespace kvl
