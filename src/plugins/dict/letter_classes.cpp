/*
 * Sorts a code point into a letter class: ASCII by fixed ranges, anything else by binary search of
 * the run table.
 */
#include "plugins/dict/letter_classes.h"

#include <algorithm>

namespace kvl::dict {

LetterClass ClassOfCharacter(char32_t c) {
  if (c < 0x80) {
    if (c >= '0' && c <= '9') return LetterClass::kDigit;
    if (c >= 'a' && c <= 'z') return LetterClass::kLower;
    if (c >= 'A' && c <= 'Z') return LetterClass::kUpper;
    return LetterClass::kOther;
  }
  const LetterRun* end = kLetterRuns + kLetterRunCount;
  // upper_bound finds the first run beginning after c; the run before it holds c.
  const LetterRun* after = std::upper_bound(
      kLetterRuns, end, c, [](char32_t v, const LetterRun& run) { return v < run.first; });
  return after == kLetterRuns ? LetterClass::kOther : (after - 1)->letterClass;
}

}  // namespace kvl::dict
