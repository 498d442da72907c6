// Feeds arbitrary fill styles and items to the style expansion.
//
// Input: four bytes give the lengths (mod 256) of the item's title, user name, password and
// comment, taken in that order from the bytes after them; the rest is the style.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/code_page.h"
#include "fill/fill_style.h"
#include "fuzz_support.h"

namespace {

// The expansion as a second, independent reading: what each element must produce.
bool Matches(std::string_view style, const kvl::TPassItem& item, const std::string& text) {
  std::size_t out = 0;
  auto take = [&](std::string_view expected) {
    if (text.compare(out, expected.size(), expected) != 0) return false;
    out += expected.size();
    return true;
  };
  for (std::size_t i = 0; i < style.size();) {
    if (style[i] != '^') {
      if (!take(style.substr(i, 1))) return false;
      ++i;
      continue;
    }
    if (i + 1 >= style.size()) return false;
    const char code = style[i + 1];
    std::string_view produced;
    std::string byte;
    std::size_t width = 2;
    switch (code | 0x20) {
      case 'i': produced = item.Title; break;
      case 'n': produced = item.User; break;
      case 'p': produced = item.Password; break;
      case 'c': produced = item.Comment; break;
      case 't': produced = "\t"; break;
      case 'r': produced = "\r"; break;
      case 'h':
        // A code is a byte of the system's code page: Windows-1252 here, one byte a character.
        kvl::AppendUtf8(byte, kvl::CodePointOfByte(static_cast<std::uint8_t>(
                                  std::stoi(std::string(style.substr(i + 2, 2)), nullptr, 16))));
        produced = byte;
        width = 4;
        break;
      default:
        if (code != '^') return false;
        produced = "^";
    }
    if (!take(produced)) return false;
    i += width;
  }
  return out == text.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (input.size() < 4) return 0;
  kvl::TPassItem item;
  std::string* fields[] = {&item.Title, &item.User, &item.Password, &item.Comment};
  std::size_t at = 4;
  for (int f = 0; f < 4; ++f) {
    const std::size_t length = std::min<std::size_t>(data[f], input.size() - at);
    *fields[f] = std::string(input.substr(at, length));
    at += length;
  }
  const std::string_view style = input.substr(at);
  const std::optional<std::string> text = kvl::ExpandFillStyle(style, item);
  if (text) {
    KVL_FUZZ_CHECK(Matches(style, item, *text));
  } else {
    // A style without a caret always expands.
    KVL_FUZZ_CHECK(style.find('^') != std::string_view::npos);
  }
  return 0;
}
