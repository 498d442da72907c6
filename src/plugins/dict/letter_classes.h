// What kind of character a password holds, in any script: the estimator reads letters of every
// alphabet as letters, with their case where the script has one.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kvl::dict {

enum class LetterClass : std::uint8_t {
  kOther,     // symbols, spaces, emoji, and digits other than 0 to 9
  kDigit,     // 0 to 9, the digits of dates and years
  kLower,     // a lower-case letter of any script
  kUpper,     // an upper-case (or title-case) letter of any script
  kCaseless,  // a letter of a script without case (CJK, Arabic, Hebrew, ...)
};

LetterClass ClassOfCharacter(char32_t c);

// Where each run of code points of one class begins, in order, from U+0000; generated from the
// Unicode database at build time (make_letter_classes.py).
struct LetterRun {
  char32_t first;
  LetterClass letterClass;
};
extern const LetterRun kLetterRuns[];
extern const std::size_t kLetterRunCount;

}  // namespace kvl::dict
