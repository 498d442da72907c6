// Path texts split at the Windows separator "\"; no file system access.
#pragma once

#include <string>
#include <string_view>

namespace kvl {

// Everything before the last "\"; empty when there is none. C:\A\b.kvl -> C:\A, C:\b.kvl -> C:
std::string PathOfFile(std::string_view path);

// Everything after the last "\"; the whole text when there is none.
std::string NameOfFile(std::string_view path);

// NameOfFile of the text before its last "."; a.b.kvl -> a.b, .kvl -> empty, C:\x.y\file -> file.
std::string BaseNameOfFile(std::string_view path);

// The path, or untitled (the program's name for a document never saved) when it is empty.
std::string DocumentDisplayName(std::string_view path, std::string_view untitled);

}  // namespace kvl
