#include "settings/path_text.h"

namespace kvl {

std::string PathOfFile(std::string_view path) {
  const auto slash = path.rfind('\\');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string NameOfFile(std::string_view path) {
  const auto slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string BaseNameOfFile(std::string_view path) {
  // Only a dot in the name itself counts, not one in a folder name.
  std::string name = NameOfFile(path);
  const auto dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

std::string DocumentDisplayName(std::string_view path, std::string_view untitled) {
  return std::string(path.empty() ? untitled : path);
}

}  // namespace kvl
