#include "plugins/dict/letter_classes.h"

#include <gtest/gtest.h>

namespace kvl::dict {
namespace {

TEST(DictLetterClasses, LettersOfEveryScriptWithTheirCase) {
  const struct {
    char32_t c;
    LetterClass letterClass;
  } cases[] = {
      {U'a', LetterClass::kLower},
      {U'Z', LetterClass::kUpper},
      {U'5', LetterClass::kDigit},
      {U' ', LetterClass::kOther},
      {U'!', LetterClass::kOther},
      {U'\u00DF', LetterClass::kLower},  // ß
      {U'\u00E9', LetterClass::kLower},
      {U'\u00C9', LetterClass::kUpper},  // é É
      {U'\u043F', LetterClass::kLower},
      {U'\u041F', LetterClass::kUpper},  // п П
      {U'\u03B1', LetterClass::kLower},
      {U'\u03A9', LetterClass::kUpper},  // α Ω
      {U'\u01C5', LetterClass::kUpper},  // Dž, title case
      {U'\u65E5', LetterClass::kCaseless},
      {U'\u05D0', LetterClass::kCaseless},  // 日 א
      {U'\u0628', LetterClass::kCaseless},
      {U'\uAC00', LetterClass::kCaseless},  // ب 가
      {U'\u30FC', LetterClass::kCaseless},  // ー
      // Only 0 to 9 are digits: dates and years are written with them.
      {U'\u0663', LetterClass::kOther},
      {U'\uFF11', LetterClass::kOther},  // ٣ １
      {U'\u20AC', LetterClass::kOther},
      {U'\U0001F600', LetterClass::kOther},
      {U'\U0010FFFF', LetterClass::kOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassOfCharacter(c.c), c.letterClass) << static_cast<std::uint32_t>(c.c);
  }
}

}  // namespace
}  // namespace kvl::dict
