// The base skin's string table entries as the program carries them, read from the resource
// script itself so that native tests see the real values.
#pragma once

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

namespace kvl::skins::test {

inline std::string ReadSource(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Entry number to text, from src/win/string_ids.h and src/win/strings.rc.
inline std::map<int, std::string> StringTable(const std::string& sourceDir) {
  std::map<std::string, int> ids;
  const std::string header = ReadSource(sourceDir + "/src/win/string_ids.h");
  const std::regex define(R"(#define\s+(\w+)\s+(\d+))");
  for (std::sregex_iterator it(header.begin(), header.end(), define), end; it != end; ++it) {
    ids[(*it)[1]] = std::stoi((*it)[2]);
  }
  std::map<int, std::string> table;
  const std::string script = ReadSource(sourceDir + "/src/win/strings.rc");
  const std::regex entry(R"re(^\s*(\w+)\s+"((?:[^"]|"")*)"\s*$)re", std::regex::multiline);
  for (std::sregex_iterator it(script.begin(), script.end(), entry), end; it != end; ++it) {
    const auto id = ids.find((*it)[1]);
    if (id == ids.end()) continue;
    table[id->second] = std::regex_replace((*it)[2].str(), std::regex("\"\""), "\"");
  }
  return table;
}

}  // namespace kvl::skins::test
