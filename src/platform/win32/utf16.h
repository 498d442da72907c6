// The program's UTF-8 texts as the UTF-16 of the system's W functions, and back. File names and
// registry values go through these, never through the A functions, so that they keep every
// character whatever code page the A functions have (the system's own where Windows ignores our
// manifest's UTF-8).
#pragma once

#include <string>
#include <string_view>

namespace kvl {

// A sequence that is not UTF-8 becomes U+FFFD.
std::wstring Utf16FromUtf8(std::string_view utf8);

// A lone surrogate becomes U+FFFD.
std::string Utf8FromUtf16(std::wstring_view utf16);

}  // namespace kvl
