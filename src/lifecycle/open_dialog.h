// TfrmOpen: asks for the master password of a document, showing its owner and hint.
#pragma once

#include <windows.h>

#include <string>

namespace kvl {

// True when confirmed; password then holds what was typed (at most 255 bytes).
bool ShowOpenDialog(HWND owner, const std::string& userName, const std::string& hint,
                    std::string& password);

}  // namespace kvl
