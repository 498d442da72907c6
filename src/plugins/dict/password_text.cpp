/*
 * Decodes a password's UTF-8 into characters, building alongside them the narrow bytes, the
 * re-encoded UTF-8 and each character's byte offset into it.
 */
#include "plugins/dict/password_text.h"

#include <algorithm>

#include "core/code_page.h"

namespace kvl::dict {

PasswordText::PasswordText(std::string_view utf8) {
  const std::size_t most = std::min(utf8.size(), kMaxPasswordLength);
  characters_.reserve(most);
  narrow_.reserve(most);
  // A byte read as Windows-1252 takes up to three bytes of UTF-8.
  utf8_.reserve(std::min(utf8.size(), kMaxPasswordBytes) * 3);
  starts_.reserve(most + 1);
  // Characters past kMaxPasswordLength are dropped, however many bytes remain.
  for (std::size_t pos = 0; pos < utf8.size() && characters_.size() < kMaxPasswordLength;) {
    const char32_t c = NextCharacter(utf8, pos);
    characters_.push_back(c);
    narrow_.push_back(static_cast<char>(c <= 0xFF ? c : 0x80));
    narrowIsExact_ = narrowIsExact_ && c <= 0xFF;
    starts_.push_back(static_cast<std::uint16_t>(utf8_.size()));
    AppendUtf8(utf8_, c);
  }
  // The closing offset lets Utf8(begin, end) take a part that runs to the last character.
  starts_.push_back(static_cast<std::uint16_t>(utf8_.size()));
}

}  // namespace kvl::dict
