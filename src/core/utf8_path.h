// Paths inside the programs are UTF-8. A std::filesystem::path made from a char string reads it
// in the system's code page on Windows (which is UTF-8 only where the manifest is honoured): these
// convert as UTF-8 everywhere.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kvl {

inline std::filesystem::path Utf8Path(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string PathUtf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

}  // namespace kvl
