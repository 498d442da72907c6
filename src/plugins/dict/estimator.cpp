#include "plugins/dict/estimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>

#include "plugins/dict/guess_count.h"
#include "plugins/dict/keyboard_walks.h"
#include "plugins/dict/letter_classes.h"
#include "plugins/dict/split_search.h"

namespace kvl::dict {
namespace {

// Years and dates are guessed outward from the reference year, at least this many years wide.
constexpr int kMinYearSpace = 20;

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsLower(char c) {
  return c >= 'a' && c <= 'z';
}
bool IsUpper(char c) {
  return c >= 'A' && c <= 'Z';
}
char ToLower(char c) {
  return IsUpper(c) ? static_cast<char>(c - 'A' + 'a') : c;
}

// ---- Dictionary words ---------------------------------------------------------------------

struct CaseInfo {
  CaseChange change;
  double log10Variations;
};

CaseInfo CaseOf(std::string_view token) {
  int upper = 0, lower = 0;
  for (char c : token) {
    upper += IsUpper(c);
    lower += IsLower(c);
  }
  if (upper == 0) return {CaseChange::None, 0};
  if (lower == 0) return {CaseChange::AllUpper, std::log10(2.0)};
  if (upper == 1 && IsUpper(token.front())) return {CaseChange::FirstUpper, std::log10(2.0)};
  return {CaseChange::Mixed, Log10ChangePlaces(upper + lower, std::min(upper, lower))};
}

// The letters a digit or symbol commonly stands for.
std::string_view LettersFor(char c) {
  switch (c) {
    case '4':
    case '@': return "a";
    case '8': return "b";
    case '(':
    case '{':
    case '[':
    case '<': return "c";
    case '3': return "e";
    case '6':
    case '9': return "g";
    case '1':
    case '|': return "il";
    case '!': return "i";
    case '0': return "o";
    case '$':
    case '5': return "s";
    case '+': return "t";
    case '7': return "lt";
    case '%': return "x";
    case '2': return "z";
    default: return {};
  }
}

// Enough to undo any realistic set of substitutions without letting a long run of digits
// explode into thousands of lookups.
constexpr std::size_t kMaxSubstitutionSets = 32;

// The matchers of words, keyboard walks, dates and digits read the password's narrow form, in
// which only ASCII and the keys of the keyboards count (every other character stands for none of
// them); sequences and repeats read its characters.
class Matcher {
 public:
  Matcher(PasswordView password, const WordLists& lists, const EstimatorOptions& options,
          std::map<std::string, double, std::less<>>& memo)
      : password_(password),
        pw_(password.Narrow()),
        chars_(password.Characters()),
        lists_(lists),
        options_(options),
        memo_(memo) {}

  std::vector<Match> All() {
    Dictionary();
    FindKeyboardWalks(password_, matches_);
    Sequences();
    Repeats();
    Dates();
    Appended();
    return std::move(matches_);
  }

 private:
  Match& Add(PatternKind kind, std::size_t begin, std::size_t end, double log10Guesses) {
    Match m;
    m.kind = kind;
    m.begin = begin;
    m.end = end;
    m.log10Guesses = log10Guesses;
    m.text = std::string(password_.Utf8(begin, end));
    return matches_.emplace_back(std::move(m));
  }

  void Dictionary() {
    using Direction = WordLists::Direction;
    // A part made only of characters that stand for letters ("1337") is a number, never read
    // as a word with substitutions: from each start, the first character that stands for none.
    std::vector<std::size_t> firstKept(pw_.size() + 1, pw_.size());
    for (std::size_t i = pw_.size(); i-- > 0;) {
      firstKept[i] = LettersFor(ToLower(pw_[i])).empty() ? i : firstKept[i + 1];
    }
    for (std::size_t i = 0; i < pw_.size(); ++i) {
      const bool substitute = firstKept[i] - i < lists_.LongestWord();
      // Parts from i longer than these cannot be listed: their lookups would find nothing.
      const std::size_t forward = Reach(i, Direction::Forward, substitute, forwardEnds_);
      const std::size_t backward = Reach(i, Direction::Backward, false, backwardEnds_);
      std::string lower;
      for (std::size_t j = i; j < pw_.size() && j - i < std::max(forward, backward); ++j) {
        lower.push_back(ToLower(pw_[j]));
        const std::size_t length = lower.size();
        const std::string_view token = pw_.substr(i, j + 1 - i);
        const CaseInfo caseInfo = CaseOf(token);
        if (length <= forward && forwardEnds_[length].plain) {
          LookUp(i, j + 1, lower, false, caseInfo, {});
        }
        if (length >= 3 && length <= backward && backwardEnds_[length].plain) {
          std::string reversed(lower.rbegin(), lower.rend());
          if (reversed != lower) LookUp(i, j + 1, reversed, true, caseInfo, {});
        }
        if (length >= 3 && length <= forward && firstKept[i] <= j &&
            forwardEnds_[length].substituted) {
          Substitutions(i, j + 1, lower, caseInfo);
        }
      }
    }
  }

  // Where listed entries end along a part read from one start: plain, one as written in lower
  // case ends there; substituted, one with some characters read as letters they stand for.
  struct Ends {
    bool plain = false;
    bool substituted = false;
  };

  // How many bytes from start on could still be the first bytes of a listed entry, and at which
  // lengths one ends (ends, indexed by the length): forward in lower case and, when substitute is
  // set, with characters as the letters they may stand for (every substitution's word); backward
  // in lower case (the reversed words). Most random passwords run out after a few bytes, which
  // spares the lookups of every longer part, and a lookup is made only where an entry ends.
  std::size_t Reach(std::size_t start, WordLists::Direction direction, bool substitute,
                    std::vector<Ends>& ends) {
    WordLists::Span plain = lists_.Everything(direction);
    spans_.clear();  // the spans reached with at least one character read as a letter
    ends.assign(1, Ends{});
    std::size_t depth = 0;
    for (; start + depth < pw_.size(); ++depth) {
      const char c = ToLower(pw_[start + depth]);
      nextSpans_.clear();
      const auto follow = [&](const WordLists::Span& span, char next) {
        const WordLists::Span narrowed = lists_.Narrow(direction, span, depth, next);
        if (!narrowed.Empty()) nextSpans_.push_back(narrowed);
      };
      for (const WordLists::Span& span : spans_) {
        follow(span, c);
        for (char letter : LettersFor(c)) follow(span, letter);
      }
      if (substitute && !plain.Empty()) {
        for (char letter : LettersFor(c)) follow(plain, letter);
      }
      if (!plain.Empty()) plain = lists_.Narrow(direction, plain, depth, c);
      if (plain.Empty() && nextSpans_.empty()) break;
      spans_.swap(nextSpans_);
      Ends& here = ends.emplace_back();
      here.plain = lists_.EndsAt(direction, plain, depth + 1);
      here.substituted = std::any_of(spans_.begin(), spans_.end(), [&](const auto& span) {
        return lists_.EndsAt(direction, span, depth + 1);
      });
    }
    return depth;
  }

  struct Substitution {
    char from;
    char to;
  };

  void Substitutions(std::size_t begin, std::size_t end, const std::string& lower,
                     const CaseInfo& caseInfo) {
    std::vector<char> changeable;
    for (char c : lower) {
      if (!LettersFor(c).empty() &&
          std::find(changeable.begin(), changeable.end(), c) == changeable.end()) {
        changeable.push_back(c);
      }
    }
    if (changeable.empty()) return;
    std::vector<Substitution> chosen(changeable.size());
    std::size_t sets = 0;
    // Every combination of one letter per changeable character, odometer style.
    std::vector<std::size_t> pick(changeable.size(), 0);
    while (sets++ < kMaxSubstitutionSets) {
      std::string word = lower;
      for (std::size_t k = 0; k < changeable.size(); ++k) {
        chosen[k] = {changeable[k], LettersFor(changeable[k])[pick[k]]};
        std::replace(word.begin(), word.end(), chosen[k].from, chosen[k].to);
      }
      // A token made only of substituted characters ("1337") is a number, not a word.
      if (std::any_of(word.begin(), word.end(), [&](char c) {
            return std::find(changeable.begin(), changeable.end(), c) == changeable.end() &&
                   std::find(lower.begin(), lower.end(), c) != lower.end();
          })) {
        LookUp(begin, end, word, false, caseInfo, chosen);
      }
      std::size_t k = 0;
      while (k < pick.size() && ++pick[k] == LettersFor(changeable[k]).size()) pick[k++] = 0;
      if (k == pick.size()) break;
    }
  }

  void LookUp(std::size_t begin, std::size_t end, const std::string& word, bool reversed,
              const CaseInfo& caseInfo, const std::vector<Substitution>& substitutions) {
    constexpr std::array<ListKind, 3> kinds{ListKind::Passwords, ListKind::Words, ListKind::Names};
    const std::array<bool, 3> enabled{options_.usePasswords, options_.useWords, options_.useNames};
    for (std::size_t k = 0; k < kinds.size(); ++k) {
      if (!enabled[k]) continue;
      const auto rank = lists_.Rank(kinds[k], word);
      if (!rank) continue;
      double log10Guesses = std::log10(static_cast<double>(*rank)) + caseInfo.log10Variations;
      if (reversed) log10Guesses += std::log10(2.0);
      int substituted = 0;
      bool digitsOnly = true, symbolsOnly = true;
      const std::string_view token = pw_.substr(begin, end - begin);
      for (const Substitution& s : substitutions) {
        int subbed = 0, plain = 0;
        for (char c : token) {
          subbed += c == s.from;
          plain += ToLower(c) == s.to;
        }
        substituted += subbed;
        (IsDigit(s.from) ? symbolsOnly : digitsOnly) = false;
        log10Guesses += plain == 0 ? std::log10(2.0)
                                   : Log10ChangePlaces(subbed + plain, std::min(subbed, plain));
      }
      Match& m = Add(PatternKind::Dictionary, begin, end, log10Guesses);
      m.word = word;
      m.list = kinds[k];
      m.reversed = reversed;
      m.caseChange = caseInfo.change;
      m.substituted = substituted;
      m.substitutedDigitsOnly = substituted > 0 && digitsOnly;
      m.substitutedSymbolsOnly = substituted > 0 && symbolsOnly;
    }
  }

  // ---- Sequences ----------------------------------------------------------------------------

  // Digits and the letters of every script: a sequence stays within one of them.
  static bool InSequence(LetterClass c) { return c != LetterClass::kOther; }

  int Step(std::size_t at) const {
    return static_cast<int>(chars_[at + 1]) - static_cast<int>(chars_[at]);
  }

  void Sequences() {
    for (std::size_t i = 0; i + 2 < chars_.size(); ++i) {
      const int step = Step(i);
      const LetterClass kind = ClassOfCharacter(chars_[i]);
      if (step == 0 || std::abs(step) > 5 || !InSequence(kind)) continue;
      std::size_t j = i + 1;
      while (j < chars_.size() && Step(j - 1) == step && ClassOfCharacter(chars_[j]) == kind) ++j;
      if (j - i < 3) continue;
      // Letters in order that are neighbouring keys as well ("edc" down a column, "jkl" along a
      // row) were typed as a walk: named so, at the cheaper count.
      const bool walk = kind != LetterClass::kDigit && IsKeyboardWalk(pw_.substr(i, j - i));
      Add(walk ? PatternKind::Keyboard : PatternKind::Sequence, i, j,
          std::log10(SequenceGuesses(chars_[i], step, j - i)));
    }
  }

  // Sequences start most often at either end of their alphabet and run up rather than down.
  static double SequenceGuesses(char32_t first, int step, std::size_t length) {
    const LetterClass kind = ClassOfCharacter(first);
    double base = std::u32string_view(U"aAzZ019").find(first) != std::u32string_view::npos ? 4
                  : kind == LetterClass::kDigit                                            ? 10
                  : kind == LetterClass::kLower                                            ? 26
                                                                                           : 52;
    if (step < 0) base *= 2;
    return base * static_cast<double>(length);
  }

  // ---- Repeats ------------------------------------------------------------------------------

  // Repeats compare characters; the narrow form is quicker when it tells them apart.
  void Repeats() {
    if (password_.NarrowIsExact()) {
      RepeatsIn(pw_);
    } else {
      RepeatsIn(chars_);
    }
  }

  template <typename Text>
  void RepeatsIn(Text text) {
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
      std::size_t bestPeriod = 0, bestCount = 0;
      for (std::size_t p = 1; i + 2 * p <= text.size(); ++p) {
        const Text base = text.substr(i, p);
        // A repeat that would reach one character further left started earlier: that one
        // covers this (and a run of one character is not read again from every position).
        if (i > 0 && text[i - 1] == text[i - 1 + p]) continue;
        std::size_t count = 1;
        while (i + (count + 1) * p <= text.size() && text.substr(i + count * p, p) == base) {
          ++count;
        }
        if (count >= 2 && count * p > bestCount * bestPeriod) {
          bestPeriod = p;
          bestCount = count;
        }
      }
      if (bestCount < 2) continue;
      const std::string_view base = password_.Utf8(i, i + bestPeriod);
      double baseLog10;
      if (auto known = memo_.find(base); known != memo_.end()) {
        baseLog10 = known->second;
      } else {
        baseLog10 = EstimateGuessesWith(password_.Part(i, i + bestPeriod), lists_, options_, memo_);
        memo_.emplace(std::string(base), baseLog10);
      }
      Match& m = Add(PatternKind::Repeat, i, i + bestCount * bestPeriod,
                     baseLog10 + std::log10(static_cast<double>(bestCount)));
      m.repeatCount = static_cast<int>(bestCount);
      m.repeatLength = bestPeriod;
    }
  }

  // ---- Digits and symbols appended ---------------------------------------------------------

  // Digits and then symbols typed after a common password ("password123", "dragon!"), and a
  // year and symbols after a name ("Anna1987!"), are what an attacker tries first with it: the
  // whole is one part, the word's guesses times the ending's, without the toll of a further part.
  // The symbols are a few of the usual ones, or a keyboard walk of them ("qwerty!@#").
  static constexpr std::size_t kMaxAppendedDigits = 4;
  static constexpr int kMaxAppendedSymbols = 2;

  static bool IsSymbol(char c) {
    return c > ' ' && c < 127 && !IsDigit(c) && !IsLower(c) && !IsUpper(c);
  }

  // A year, a run up or down ("123"), a listed password ("007"), or any digits.
  double DigitsGuesses(std::string_view digits) const {
    double guesses = std::pow(10.0, static_cast<double>(digits.size()));
    if (const int year = YearOf(digits); year != 0) guesses = std::min(guesses, YearSpace(year));
    const int step = digits.size() >= 2 ? digits[1] - digits[0] : 0;
    bool run = step == 1 || step == -1;
    for (std::size_t k = 2; k < digits.size() && run; ++k) run = digits[k] - digits[k - 1] == step;
    if (run) {
      guesses =
          std::min(guesses, SequenceGuesses(static_cast<char32_t>(digits[0]), step, digits.size()));
    }
    if (options_.usePasswords) {
      if (const auto rank = lists_.Rank(ListKind::Passwords, digits)) {
        guesses = std::min(guesses, static_cast<double>(*rank));
      }
    }
    return guesses;
  }

  void Appended() {
    const std::size_t words = matches_.size();
    std::vector<std::size_t> symbolWalks;
    for (std::size_t k = 0; k < words; ++k) {
      const Match& m = matches_[k];
      if (m.kind == PatternKind::Keyboard && std::all_of(m.text.begin(), m.text.end(), IsSymbol)) {
        symbolWalks.push_back(k);
      }
    }
    for (std::size_t k = 0; k < words; ++k) {
      if (matches_[k].kind != PatternKind::Dictionary || matches_[k].list == ListKind::Words) {
        continue;
      }
      const std::size_t from = matches_[k].end;
      // Digits after a listed number ("123") only make a longer number.
      std::size_t digitsEnd = from;
      while (!IsDigit(pw_[from - 1]) && digitsEnd < pw_.size() &&
             digitsEnd - from < kMaxAppendedDigits && IsDigit(pw_[digitsEnd])) {
        ++digitsEnd;
      }
      const bool name = matches_[k].list == ListKind::Names;
      for (std::size_t digits = from; digits <= digitsEnd; ++digits) {
        if (name && YearOf(pw_.substr(from, digits - from)) == 0) continue;
        const double digitsLog10 =
            digits == from ? 0.0 : std::log10(DigitsGuesses(pw_.substr(from, digits - from)));
        std::size_t end = digits;
        for (int symbols = 0; symbols <= kMaxAppendedSymbols; ++symbols, ++end) {
          if (symbols > 0 && (end > pw_.size() || !IsSymbol(pw_[end - 1]))) break;
          if (end == from) continue;
          Match m = matches_[k];
          m.end = end;
          m.text = std::string(password_.Utf8(m.begin, end));
          m.appended = end - from;
          // Each symbol one of the few usual ones: as many guesses as one unexplained character.
          m.log10Guesses += digitsLog10 + symbols;
          matches_.push_back(std::move(m));
        }
        for (std::size_t w : symbolWalks) {
          if (matches_[w].begin != digits) continue;
          Match m = matches_[k];
          m.end = matches_[w].end;
          m.text = std::string(password_.Utf8(m.begin, m.end));
          m.appended = m.end - from;
          m.appendedWalk = m.end - digits;
          m.log10Guesses += digitsLog10 + matches_[w].log10Guesses;
          matches_.push_back(std::move(m));
        }
      }
    }
  }

  // ---- Dates and years ----------------------------------------------------------------------

  double YearSpace(int year) const {
    return static_cast<double>(std::max(std::abs(year - options_.referenceYear), kMinYearSpace));
  }

  static int Number(std::string_view digits) {
    int n = 0;
    for (char c : digits) n = n * 10 + (c - '0');
    return n;
  }

  // A year of two or four digits; 0 when it is none.
  static int YearOf(std::string_view digits) {
    const int n = Number(digits);
    if (digits.size() == 4) return n >= 1000 && n <= 2050 ? n : 0;
    if (digits.size() == 2) return n > 50 ? 1900 + n : 2000 + n;
    return 0;
  }

  // The best reading of three numbers as a date, year first or last; false when none is valid.
  bool ReadDate(std::string_view a, std::string_view b, std::string_view c, Match& date) const {
    struct Reading {
      std::string_view year, month, day;
    };
    const Reading readings[] = {{a, b, c}, {c, b, a}, {c, a, b}};
    bool found = false;
    for (const Reading& r : readings) {
      if (r.month.size() > 2 || r.day.size() > 2) continue;
      const int year = YearOf(r.year), month = Number(r.month), day = Number(r.day);
      if (year == 0 || month < 1 || month > 12 || day < 1 || day > 31) continue;
      if (!found || YearSpace(year) < YearSpace(date.year)) {
        date.year = year;
        date.month = month;
        date.day = day;
        found = true;
      }
    }
    return found;
  }

  void Dates() {
    for (std::size_t i = 0; i < pw_.size(); ++i) {
      for (std::size_t length = 4; length <= 10 && i + length <= pw_.size(); ++length) {
        const std::string_view token = pw_.substr(i, length);
        Match date;
        bool found = false, separated = false;
        if (std::all_of(token.begin(), token.end(), IsDigit)) {
          if (length == 4 && (token.starts_with("19") || token.starts_with("20"))) {
            const int year = Number(token);
            Add(PatternKind::Year, i, i + length, std::log10(YearSpace(year))).year = year;
          }
          // The middle number is a month or a day; the outer ones a day, a month or a year of
          // two or four digits: the other cuts have no reading.
          for (std::size_t x : {1, 2, 4}) {
            for (std::size_t y : {1, 2}) {
              const std::size_t z = length - std::min(length, x + y);
              if (length > 8 || z == 0 || z == 3 || z > 4) continue;
              found |= ReadDate(token.substr(0, x), token.substr(x, y), token.substr(x + y), date);
            }
          }
        } else {
          const std::size_t s1 = token.find_first_not_of("0123456789");
          const std::size_t s2 =
              s1 == std::string_view::npos ? s1 : token.find_first_not_of("0123456789", s1 + 1);
          const std::string_view separators = " /\\_.-";
          if (s2 != std::string_view::npos && s1 > 0 && s2 > s1 + 1 && s2 + 1 < length &&
              token[s1] == token[s2] && separators.find(token[s1]) != std::string_view::npos &&
              token.find_first_not_of("0123456789", s2 + 1) == std::string_view::npos) {
            found = ReadDate(token.substr(0, s1), token.substr(s1 + 1, s2 - s1 - 1),
                             token.substr(s2 + 1), date);
            separated = true;
          }
        }
        if (!found) continue;
        double log10Guesses = std::log10(YearSpace(date.year) * 365.0);
        if (separated) log10Guesses += std::log10(4.0);
        Match& m = Add(PatternKind::Date, i, i + length, log10Guesses);
        m.year = date.year;
        m.month = date.month;
        m.day = date.day;
      }
    }
  }

 public:
  static double EstimateGuessesWith(PasswordView password, const WordLists& lists,
                                    const EstimatorOptions& options,
                                    std::map<std::string, double, std::less<>>& memo);

 private:
  PasswordView password_;
  std::string_view pw_;  // the narrow form
  std::u32string_view chars_;
  const WordLists& lists_;
  const EstimatorOptions& options_;
  std::map<std::string, double, std::less<>>& memo_;
  std::vector<Match> matches_;
  std::vector<WordLists::Span> spans_, nextSpans_;  // Reach's, kept for their room
  std::vector<Ends> forwardEnds_, backwardEnds_;
};

double Matcher::EstimateGuessesWith(PasswordView password, const WordLists& lists,
                                    const EstimatorOptions& options,
                                    std::map<std::string, double, std::less<>>& memo) {
  Matcher matcher(password, lists, options, memo);
  return CheapestSplit(password, matcher.All()).log10Guesses;
}

}  // namespace

Estimate EstimateGuesses(std::string_view password, const WordLists& lists,
                         const EstimatorOptions& options) {
  return EstimateGuesses(PasswordText(password).View(), lists, options);
}

Estimate EstimateGuesses(PasswordView password, const WordLists& lists,
                         const EstimatorOptions& options) {
  std::map<std::string, double, std::less<>> memo;
  Matcher matcher(password, lists, options, memo);
  return CheapestSplit(password, matcher.All());
}

}  // namespace kvl::dict
