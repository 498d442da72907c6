#include "plugins/dict/password_text.h"

#include "core/code_page.h"
#include "core/pass_list.h"

namespace kvl::dict {

PasswordText::PasswordText(std::string_view utf8) {
  utf8 = utf8.substr(0, ShortTextSize(utf8, kMaxPasswordLength));
  characters_.reserve(utf8.size());
  narrow_.reserve(utf8.size());
  // A byte read as Windows-1252 takes up to three bytes of UTF-8.
  utf8_.reserve(utf8.size() * 3);
  starts_.reserve(utf8.size() + 1);
  for (std::size_t pos = 0; pos < utf8.size();) {
    const char32_t c = NextCharacter(utf8, pos);
    characters_.push_back(c);
    narrow_.push_back(static_cast<char>(c <= 0xFF ? c : 0x80));
    starts_.push_back(static_cast<std::uint16_t>(utf8_.size()));
    AppendUtf8(utf8_, c);
  }
  starts_.push_back(static_cast<std::uint16_t>(utf8_.size()));
}

}  // namespace kvl::dict
