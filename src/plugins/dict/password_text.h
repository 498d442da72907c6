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

// Some characters of a PasswordText in a row, or all of them: what the matchers read. It points
// into the PasswordText, which outlives it, so that a part costs nothing to take.
class PasswordView {
 public:
  std::size_t size() const { return characters_.size(); }
  bool empty() const { return characters_.empty(); }
  std::u32string_view Characters() const { return characters_; }
  // One byte for each character, for the matchers of ASCII patterns (words, dates, digits) and
  // of the keyboards' keys: the characters up to U+00FF as their own value, every other one as
  // 0x80, a control character no pattern holds.
  std::string_view Narrow() const { return narrow_; }
  // Whether Narrow() tells every two characters apart (none is above U+00FF).
  bool NarrowIsExact() const { return narrowIsExact_; }
  // The UTF-8 of the characters [begin, end), for the explanation.
  std::string_view Utf8(std::size_t begin, std::size_t end) const {
    return utf8_.substr(starts_[begin], starts_[end] - starts_[begin]);
  }
  PasswordView Part(std::size_t begin, std::size_t end) const {
    return {characters_.substr(begin, end - begin), narrow_.substr(begin, end - begin),
            narrowIsExact_, utf8_, starts_ + begin};
  }

 private:
  friend class PasswordText;
  PasswordView(std::u32string_view characters, std::string_view narrow, bool narrowIsExact,
               std::string_view utf8, const std::uint16_t* starts)
      : characters_(characters),
        narrow_(narrow),
        narrowIsExact_(narrowIsExact),
        utf8_(utf8),
        starts_(starts) {}

  std::u32string_view characters_;
  std::string_view narrow_;
  bool narrowIsExact_;
  std::string_view utf8_;        // the whole password's
  const std::uint16_t* starts_;  // where each character's UTF-8 starts in it, and the end
};

class PasswordText {
 public:
  // Reads the UTF-8 of a password, its first kMaxPasswordLength characters at most: a byte that
  // is no part of a UTF-8 character is read as its Windows-1252 character.
  explicit PasswordText(std::string_view utf8);
  PasswordText(const PasswordText&) = delete;
  PasswordText& operator=(const PasswordText&) = delete;

  std::size_t size() const { return characters_.size(); }
  PasswordView View() const {
    return {characters_, narrow_, narrowIsExact_, utf8_, starts_.data()};
  }

 private:
  std::u32string characters_;
  std::string narrow_;
  bool narrowIsExact_ = true;
  std::string utf8_;                   // valid UTF-8, whatever was read
  std::vector<std::uint16_t> starts_;  // where each character's UTF-8 starts, and the end
};

}  // namespace kvl::dict
