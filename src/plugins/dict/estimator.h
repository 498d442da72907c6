// Estimates how many guesses an attacker who knows common passwords, words, names and the usual
// patterns (keyboard walks, sequences, repeats, dates) needs to find a password: the password is
// cut into the matches that make it cheapest to guess, and the guesses of the parts multiply.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "plugins/dict/password_text.h"
#include "plugins/dict/word_lists.h"

namespace kvl::dict {

struct EstimatorOptions {
  bool usePasswords = true;
  bool useWords = true;
  bool useNames = true;
  // Dates and years are guessed outward from this year (passed in so that results are repeatable).
  int referenceYear = 2026;
};

enum class PatternKind { Dictionary, Keyboard, Sequence, Repeat, Date, Year, Bruteforce };
enum class CaseChange { None, FirstUpper, AllUpper, Mixed };

struct Match {
  PatternKind kind = PatternKind::Bruteforce;
  std::size_t begin = 0;  // character range [begin, end) of the password
  std::size_t end = 0;
  double log10Guesses = 0;  // guesses for this part alone, as a power of ten
  std::string text;         // the password's own characters of this part, in UTF-8
  // Dictionary parts.
  std::string word;  // the listed word (lower case, substitutions undone, as listed)
  ListKind list = ListKind::Passwords;
  bool reversed = false;
  CaseChange caseChange = CaseChange::None;
  int substituted = 0;  // characters standing for a letter ("4" for "a")
  bool substitutedDigitsOnly = false;
  bool substitutedSymbolsOnly = false;
  // Digits and symbols typed after the word: text's last characters (ASCII, a byte each).
  std::size_t appended = 0;
  std::size_t appendedWalk = 0;  // of those, the last ones a keyboard walk of symbols ("!@#")
  // Repeats: how often the base repeats; the base is text's first repeatLength characters.
  int repeatCount = 0;
  std::size_t repeatLength = 0;
  // Dates and years.
  int year = 0, month = 0, day = 0;
};

struct Estimate {
  double log10Guesses = 0;
  std::vector<Match> parts;  // in password order, covering it whole
};

// Reads password's UTF-8 as PasswordText does.
Estimate EstimateGuesses(std::string_view password, const WordLists& lists,
                         const EstimatorOptions& options);
Estimate EstimateGuesses(PasswordView password, const WordLists& lists,
                         const EstimatorOptions& options);

}  // namespace kvl::dict
