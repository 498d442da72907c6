/*
 * Turns a skin file's bytes into UTF-8 text and parses it into an ordered list of sections, each
 * holding its keys in file order. Duplicate sections and keys are all kept; Value returns the
 * first match, compared without regard to ASCII case, unquoted and cut to length.
 */
#include "skins/ini_text.h"

#include "core/code_page.h"
#include "core/pass_list.h"
#include "skins/skin_values.h"

namespace kvl::skins {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

std::string_view Unquote(std::string_view value) {
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::string SkinFileText(std::string_view bytes) {
  // The UTF-8 byte-order mark is dropped before the validity check; text that is not valid UTF-8
  // is converted from the classic code page.
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  if (IsValidUtf8(bytes)) return std::string(bytes);
  std::string utf8;
  ClassicCodePage().ToUtf8(bytes, utf8);
  return utf8;
}

IniText::IniText(std::string_view file) {
  const std::string text = SkinFileText(file);
  std::string_view bytes = text;
  Section* current = nullptr;
  while (!bytes.empty()) {
    // Lines end at CR or LF, so CRLF yields an empty line between them that trims to nothing and
    // is skipped.
    const std::size_t end = bytes.find_first_of("\r\n");
    const std::string_view line = Trim(bytes.substr(0, end));
    bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);

    if (!line.empty() && line.front() == '[') {
      // The name runs to the last ']', so "[a]b]" names "a]b"; a '[' line with no ']' is skipped
      // whole, even if it holds '='.
      const std::size_t close = line.rfind(']');
      if (close == std::string_view::npos) continue;
      sections_.push_back({std::string(Trim(line.substr(1, close - 1))), {}});
      current = &sections_.back();
      continue;
    }
    // Split at the first '=', so values may contain '='; " Color = 'red' " stores Color and 'red'.
    const std::size_t equals = line.find('=');
    if (current == nullptr || equals == std::string_view::npos) continue;
    current->Keys.push_back(
        {std::string(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1)))});
  }
}

std::optional<std::string> IniText::Value(std::string_view section, std::string_view key) const {
  for (const Section& s : sections_) {
    if (!SameName(s.Name, section)) continue;
    for (const Key& k : s.Keys) {
      // Quotes are removed only here, after trimming, so 'red' comes back as red.
      if (SameName(k.Name, key)) return ShortText(Unquote(k.Value), kMaxValueLength);
    }
    return std::nullopt;  // only the first section of a name is searched
  }
  return std::nullopt;
}

}  // namespace kvl::skins
