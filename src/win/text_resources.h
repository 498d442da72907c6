// Texts from the running program's string table, and the message boxes built on them.
#pragma once

#include <windows.h>

#include <string>

namespace kvl::win {

// The string table entry id; empty when there is none.
std::string LoadText(UINT id);

// printf-style filling of a string table entry.
std::string FormatText(UINT id, ...);

// A message box with the text and the caption taken from the string table; the text is filled
// with the arguments after it (as FormatText). Returns the button the user chose.
int ShowMessage(HWND owner, UINT textId, UINT captionId, UINT style, ...);

// The same with a text already built.
int ShowMessageText(HWND owner, const std::string& text, UINT captionId, UINT style);

}  // namespace kvl::win
