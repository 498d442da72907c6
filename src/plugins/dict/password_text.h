// A password as the estimator reads it: one position for each character, whatever its script
// and however many bytes of UTF-8 it takes, so that lengths, repeats and runs count characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvl::dict {

// A document's text has at most 255 bytes: of UTF-8 in a strong document, of its code page in a
// classic one. So no password has more than this many characters, nor more than this many bytes
// of UTF-8 (a byte of Windows-1252 becomes up to three); longer ones are cut.
inline constexpr std::size_t kMaxPasswordLength = 255;
inline constexpr std::size_t kMaxPasswordBytes = 3 * kMaxPasswordLength;

class PasswordText {
 public:
  // Reads the UTF-8 of a password, its first kMaxPasswordLength characters at most: a byte that
  // is no part of a UTF-8 character is read as its Windows-1252 character.
  explicit PasswordText(std::string_view utf8);

  std::size_t size() const { return characters_.size(); }
  bool empty() const { return characters_.empty(); }
  std::u32string_view Characters() const { return characters_; }
  // One byte for each character, for the matchers of ASCII patterns (words, dates, digits) and
  // of the keyboards' keys: the characters up to U+00FF as their own value, every other one as
  // 0x80, a control character no pattern holds.
  std::string_view Narrow() const { return narrow_; }
  // The UTF-8 of the characters [begin, end), for the explanation.
  std::string_view Utf8(std::size_t begin, std::size_t end) const {
    return std::string_view(utf8_).substr(starts_[begin], starts_[end] - starts_[begin]);
  }
  // The characters [begin, end) as a password of their own.
  PasswordText Part(std::size_t begin, std::size_t end) const {
    return PasswordText(Utf8(begin, end));
  }

 private:
  std::u32string characters_;
  std::string narrow_;
  std::string utf8_;                   // valid UTF-8, whatever was read
  std::vector<std::uint16_t> starts_;  // where each character's UTF-8 starts, and the end
};

}  // namespace kvl::dict
