#include "plugins/dict/estimator.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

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

double Log10Choose(int n, int k) {
  if (k < 0 || k > n) return -std::numeric_limits<double>::infinity();
  return (std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0)) / std::log(10.0);
}

// C(n, i) for every part a password can have, worked out once: the sums below take many of them
// for each long keyboard walk or mixed-case part, and lgamma and pow are what cost.
class ChooseTable {
 public:
  ChooseTable() : values_((kMaxPasswordLength + 1) * (kMaxPasswordLength + 1)) {
    for (int n = 0; n <= kSize; ++n) {
      for (int i = 0; i <= n; ++i) values_[At(n, i)] = std::pow(10.0, Log10Choose(n, i));
    }
  }
  double operator()(int n, int i) const {
    if (n > kSize || i < 0 || i > n) return std::pow(10.0, Log10Choose(n, i));
    return values_[At(n, i)];
  }

 private:
  static constexpr int kSize = static_cast<int>(kMaxPasswordLength);
  static std::size_t At(int n, int i) {
    return static_cast<std::size_t>(n) * (kMaxPasswordLength + 1) + static_cast<std::size_t>(i);
  }
  std::vector<double> values_;
};

// log10 of the sum of C(n, i) for i = 1..limit: the ways to pick which of n places are the
// changed ones, up to limit changes.
double Log10ChangePlaces(int n, int limit) {
  static const ChooseTable choose;
  double sum = 0;
  for (int i = 1; i <= limit; ++i) sum += choose(n, i);
  return sum > 0 ? std::log10(sum) : 0.0;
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

class Matcher {
 public:
  Matcher(std::string_view password, const WordLists& lists, const EstimatorOptions& options,
          std::map<std::string, double, std::less<>>& memo)
      : pw_(password), lists_(lists), options_(options), memo_(memo) {}

  std::vector<Match> All() {
    Dictionary();
    Keyboard();
    Sequences();
    Repeats();
    Dates();
    return std::move(matches_);
  }

 private:
  Match& Add(PatternKind kind, std::size_t begin, std::size_t end, double log10Guesses) {
    Match m;
    m.kind = kind;
    m.begin = begin;
    m.end = end;
    m.log10Guesses = log10Guesses;
    m.text = std::string(pw_.substr(begin, end - begin));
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

  // ---- Keyboard walks ---------------------------------------------------------------------

  struct Key {
    int x = 0, y = 0;
    bool shifted = false;
    bool present = false;
  };

  struct Layout {
    std::array<Key, 256> keys{};
    bool halfStep = false;  // rows slanted by half a key (typing keys) or in a grid (keypad)
    double log10Starts = 0;
    double log10Degree = 0;
    // The guesses of every walk of 2..length keys with 1..turns turns, indexed [turns][length]:
    // summed once here, term by term in the order of the lengths and then the turns, so that a
    // long walk costs a lookup instead of a sum over every shorter walk (cubic in the length for
    // a zigzag, whose turns grow with it).
    std::vector<double> walkGuesses;

    double WalkGuesses(int length, int turns) const {
      return walkGuesses[static_cast<std::size_t>(std::min(turns, length - 1)) * kWalkRow +
                         static_cast<std::size_t>(length)];
    }

    bool Adjacent(const Key& a, const Key& b) const {
      if (!a.present || !b.present) return false;
      const int dx = std::abs(a.x - b.x), dy = std::abs(a.y - b.y);
      if (halfStep) return (dy == 0 && dx == 2) || (dy == 1 && dx == 1);
      return (dx | dy) != 0 && dx <= 1 && dy <= 1;
    }
  };

  static Layout MakeLayout(const std::vector<std::string_view>& rows,
                           const std::vector<int>& shifts, bool halfStep) {
    Layout layout;
    layout.halfStep = halfStep;
    int keyCount = 0;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      // Each key is its plain and its shifted character; a space leaves a key out.
      for (std::size_t k = 0; k + 1 < rows[r].size() + 1; k += 2) {
        const char plain = rows[r][k];
        const char shifted = k + 1 < rows[r].size() ? rows[r][k + 1] : ' ';
        const int x = shifts[r] + static_cast<int>(k / 2) * (halfStep ? 2 : 1);
        for (char c : {plain, shifted}) {
          if (c == ' ') continue;
          Key& key = layout.keys[static_cast<unsigned char>(c)];
          key = {x, static_cast<int>(r), c == shifted && shifted != plain, true};
        }
        if (plain != ' ') ++keyCount;
      }
    }
    int pairs = 0;
    for (const Key& a : layout.keys) {
      if (!a.present || a.shifted) continue;
      for (const Key& b : layout.keys) pairs += !b.shifted && layout.Adjacent(a, b);
    }
    layout.log10Starts = std::log10(static_cast<double>(keyCount));
    layout.log10Degree = std::log10(static_cast<double>(pairs) / keyCount);
    SumWalks(layout);
    return layout;
  }

  static constexpr std::size_t kWalkRow = kMaxPasswordLength + 1;

  static void SumWalks(Layout& layout) {
    constexpr int kLongest = static_cast<int>(kMaxPasswordLength);
    // terms[n][t]: the walks of n keys with t turns.
    std::vector<double> terms(kWalkRow * kWalkRow);
    const auto at = [](int row, int column) {
      return static_cast<std::size_t>(row) * kWalkRow + static_cast<std::size_t>(column);
    };
    for (int n = 2; n <= kLongest; ++n) {
      for (int t = 1; t <= n - 1; ++t) {
        terms[at(n, t)] =
            std::pow(10.0, Log10Choose(n - 1, t - 1) + layout.log10Starts + t * layout.log10Degree);
      }
    }
    layout.walkGuesses.assign(kWalkRow * kWalkRow, 0.0);
    for (int turns = 1; turns < kLongest; ++turns) {
      double sum = 0;
      for (int n = 2; n <= kLongest; ++n) {
        for (int t = 1; t <= std::min(turns, n - 1); ++t) sum += terms[at(n, t)];
        layout.walkGuesses[at(turns, n)] = sum;
      }
    }
  }

  static const std::array<Layout, 2>& Layouts() {
    static const std::array<Layout, 2> layouts{
        MakeLayout({"`~1!2@3#4$5%6^7&8*9(0)-_=+", "qQwWeErRtTyYuUiIoOpP[{]}\\|",
                    "aAsSdDfFgGhHjJkKlL;:'\"", "zZxXcCvVbBnNmM,<.>/?"},
                   {0, 3, 4, 5}, true),
        MakeLayout({"  //**--", "778899++", "445566", "112233", "00  .."}, {0, 0, 0, 0, 0}, false),
    };
    return layouts;
  }

  void Keyboard() {
    for (const Layout& layout : Layouts()) {
      for (std::size_t i = 0; i + 2 < pw_.size(); ++i) {
        std::size_t j = i;
        int turns = 0, shifted = 0;
        int lastDx = 0, lastDy = 0;
        auto key = [&](std::size_t at) { return layout.keys[static_cast<unsigned char>(pw_[at])]; };
        shifted += key(i).shifted;
        while (j + 1 < pw_.size() && layout.Adjacent(key(j), key(j + 1))) {
          const int dx = key(j + 1).x - key(j).x, dy = key(j + 1).y - key(j).y;
          if (j == i || dx != lastDx || dy != lastDy) ++turns;
          lastDx = dx;
          lastDy = dy;
          shifted += key(++j).shifted;
        }
        const int length = static_cast<int>(j - i + 1);
        if (length < 3) continue;
        double log10Guesses = std::log10(layout.WalkGuesses(length, turns));
        const int unshifted = length - shifted;
        if (shifted > 0) {
          log10Guesses += unshifted == 0 ? std::log10(2.0)
                                         : Log10ChangePlaces(length, std::min(shifted, unshifted));
        }
        Add(PatternKind::Keyboard, i, j + 1, log10Guesses);
      }
    }
  }

  // ---- Sequences ----------------------------------------------------------------------------

  static int ClassOf(char c) { return IsDigit(c) ? 1 : IsLower(c) ? 2 : IsUpper(c) ? 3 : 0; }

  void Sequences() {
    for (std::size_t i = 0; i + 2 < pw_.size(); ++i) {
      const int step = pw_[i + 1] - pw_[i];
      if (step == 0 || std::abs(step) > 5 || ClassOf(pw_[i]) == 0) continue;
      std::size_t j = i + 1;
      while (j < pw_.size() && pw_[j] - pw_[j - 1] == step && ClassOf(pw_[j]) == ClassOf(pw_[i]))
        ++j;
      if (j - i < 3) continue;
      const char first = pw_[i];
      double base = std::string_view("aAzZ019").find(first) != std::string_view::npos ? 4
                    : IsDigit(first)                                                  ? 10
                    : IsLower(first)                                                  ? 26
                                                                                      : 52;
      if (step < 0) base *= 2;
      Add(PatternKind::Sequence, i, j, std::log10(base * static_cast<double>(j - i)));
    }
  }

  // ---- Repeats ------------------------------------------------------------------------------

  void Repeats() {
    for (std::size_t i = 0; i + 1 < pw_.size(); ++i) {
      std::size_t bestPeriod = 0, bestCount = 0;
      for (std::size_t p = 1; i + 2 * p <= pw_.size(); ++p) {
        const std::string_view base = pw_.substr(i, p);
        // A repeat that would reach one character further left started earlier: that one
        // covers this (and a run of one character is not read again from every position).
        if (i > 0 && pw_[i - 1] == pw_[i - 1 + p]) continue;
        std::size_t count = 1;
        while (i + (count + 1) * p <= pw_.size() && pw_.substr(i + count * p, p) == base) ++count;
        if (count >= 2 && count * p > bestCount * bestPeriod) {
          bestPeriod = p;
          bestCount = count;
        }
      }
      if (bestCount < 2) continue;
      const std::string_view base = pw_.substr(i, bestPeriod);
      double baseLog10;
      if (auto known = memo_.find(base); known != memo_.end()) {
        baseLog10 = known->second;
      } else {
        baseLog10 = EstimateGuessesWith(base, lists_, options_, memo_);
        memo_.emplace(std::string(base), baseLog10);
      }
      Match& m = Add(PatternKind::Repeat, i, i + bestCount * bestPeriod,
                     baseLog10 + std::log10(static_cast<double>(bestCount)));
      m.repeatCount = static_cast<int>(bestCount);
      m.repeatLength = bestPeriod;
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
  static double EstimateGuessesWith(std::string_view password, const WordLists& lists,
                                    const EstimatorOptions& options,
                                    std::map<std::string, double, std::less<>>& memo);

 private:
  std::string_view pw_;
  const WordLists& lists_;
  const EstimatorOptions& options_;
  std::map<std::string, double, std::less<>>& memo_;
  std::vector<Match> matches_;
  std::vector<WordLists::Span> spans_, nextSpans_;  // Reach's, kept for their room
  std::vector<Ends> forwardEnds_, backwardEnds_;
};

double Matcher::EstimateGuessesWith(std::string_view password, const WordLists& lists,
                                    const EstimatorOptions& options,
                                    std::map<std::string, double, std::less<>>& memo) {
  Matcher matcher(password, lists, options, memo);
  return CheapestSplit(password, matcher.All()).log10Guesses;
}

}  // namespace

Estimate EstimateGuesses(std::string_view password, const WordLists& lists,
                         const EstimatorOptions& options) {
  password = password.substr(0, kMaxPasswordLength);
  std::map<std::string, double, std::less<>> memo;
  Matcher matcher(password, lists, options, memo);
  return CheapestSplit(password, matcher.All());
}

}  // namespace kvl::dict
