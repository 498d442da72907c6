#include "fill/fill_style.h"

#include <algorithm>

#include "core/code_page.h"

namespace kvl {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Only a to z are upper-cased: the comparison must not depend on the code page.
char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The number of history slots in use, whatever a damaged setting says.
int UsedSlots(const Settings& s) {
  return std::clamp(s.HistoryCount, 0, kHistorySize);
}

}  // namespace

std::optional<std::string> ExpandFillStyle(std::string_view style, const TPassItem& item) {
  std::string result;
  // A run of ^h codes is bytes of the system's code page, so that a double-byte character written
  // as two codes (^h82^hA0) is one character.
  std::string codes;
  const auto endCodes = [&] {
    if (codes.empty()) return;
    std::string utf8;
    ClassicCodePage().ToUtf8(codes, utf8);
    result += utf8;
    codes.clear();
  };
  std::size_t i = 0;
  while (i < style.size()) {
    if (style[i] != '^' || i + 1 >= style.size() || Upper(style[i + 1]) != 'H') endCodes();
    if (style[i] != '^') {
      result += style[i++];
      continue;
    }
    if (i + 1 >= style.size()) return std::nullopt;
    switch (Upper(style[i + 1])) {
      case 'I': result += item.Title; break;
      case 'N': result += item.User; break;
      case 'P': result += item.Password; break;
      case 'C': result += item.Comment; break;
      case 'T': result += '\t'; break;
      case 'R': result += '\r'; break;
      case '^': result += '^'; break;
      case 'H': {
        if (i + 3 >= style.size()) return std::nullopt;
        const int high = HexDigit(style[i + 2]);
        const int low = HexDigit(style[i + 3]);
        if (high < 0 || low < 0) return std::nullopt;
        codes.push_back(static_cast<char>(high * 16 + low));
        i += 2;
        break;
      }
      default: return std::nullopt;
    }
    i += 2;
  }
  endCodes();
  return result;
}

void RememberFillStyle(Settings& s, const std::string& style) {
  const int count = UsedSlots(s);
  const int limit = std::clamp(s.HisMaxNum, 0, kHistorySize);
  int k = 0;
  for (int slot = count; slot >= 1 && k == 0; --slot) {
    if (s.History[slot - 1] == style) k = slot;
  }
  if (k == 0) {
    s.HistoryCount = std::min(count + 1, limit);
    k = s.HistoryCount;
  } else {
    s.HistoryCount = count;
  }
  // Slot k's old content goes: the duplicate, or the oldest style of a full list.
  for (int j = k - 1; j >= 1; --j) s.History[j] = s.History[j - 1];
  s.History[0] = style;
}

void CutFillHistory(Settings& s) {
  const int limit = std::clamp(s.HisMaxNum, 0, kHistorySize);
  s.HistoryCount = std::min(UsedSlots(s), limit);
  // Slot 1 stays even when nothing is kept: it is the style box's first text for this run.
  for (int slot = std::max(s.HistoryCount, 1); slot < kHistorySize; ++slot) s.History[slot].clear();
}

std::vector<std::string> FillHistory(const Settings& s) {
  return {s.History.begin(), s.History.begin() + UsedSlots(s)};
}

bool MacroAwaitsDigits(std::string_view code) {
  return code.size() == 2 && Upper(code[1]) == 'H';
}

}  // namespace kvl
