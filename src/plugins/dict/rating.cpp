#include "plugins/dict/rating.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/code_page.h"
#include "core/pass_list.h"
#include "plugins/dict/estimator.h"

namespace kvl::dict {
namespace {

// Parts of the password quoted in the explanation are cut to this many characters, so several
// fit.
constexpr std::size_t kMaxQuoted = 24;

// The start of utf8 (valid, as every part's text is) that holds its first count characters.
std::string_view FirstCharacters(std::string_view utf8, std::size_t count) {
  std::size_t pos = 0;
  for (std::size_t k = 0; k < count && pos < utf8.size(); ++k) NextCharacter(utf8, pos);
  return utf8.substr(0, pos);
}

// Appended piece by piece: GCC 12 at -O3 takes "x" + std::string(...) for an overlapping copy
// and stops the build (-Werror=restrict).
std::string Quoted(std::string_view text) {
  const std::string_view kept = FirstCharacters(text, kMaxQuoted);
  const bool cut = kept.size() < text.size();
  std::string quoted = "\"";
  quoted += cut ? FirstCharacters(text, kMaxQuoted - 3) : text;
  quoted += cut ? "...\"" : "\"";
  return quoted;
}

std::string CountWord(int n) {
  static const char* const kWords[] = {"no",  "one",   "two",   "three", "four", "five",
                                       "six", "seven", "eight", "nine",  "ten"};
  return n >= 0 && n <= 10 ? kWords[n] : std::to_string(n);
}

std::string Plural(int n, std::string_view one, std::string_view many) {
  return CountWord(n) + " " + std::string(n == 1 ? one : many);
}

std::string DescribeWord(const Match& m) {
  static const char* const kListNames[] = {"the common password", "the English word", "the name"};
  std::string text = kListNames[static_cast<int>(m.list)] + std::string(" ") + Quoted(m.word);
  std::vector<std::string> changes;
  if (m.reversed) changes.push_back("written backwards");
  switch (m.caseChange) {
    case CaseChange::None: break;
    case CaseChange::FirstUpper: changes.push_back("with a capital first letter"); break;
    case CaseChange::AllUpper: changes.push_back("in capitals"); break;
    case CaseChange::Mixed: changes.push_back("with some capitals"); break;
  }
  if (m.substituted > 0) {
    const bool one = m.substituted == 1;
    const char* to = m.substitutedDigitsOnly    ? (one ? "a digit" : "digits")
                     : m.substitutedSymbolsOnly ? (one ? "a symbol" : "symbols")
                                                : "digits and symbols";
    changes.push_back("with " + Plural(m.substituted, "letter", "letters") + " changed to " + to);
  }
  if (m.appended > 0) {
    // Appended piece by piece, for the same reason as Quoted.
    const std::string_view ending = std::string_view(m.text).substr(m.text.size() - m.appended);
    const std::size_t before = m.appended - m.appendedWalk;
    std::string appended = "with ";
    if (before > 0) appended += Quoted(ending.substr(0, before));
    if (before > 0 && m.appendedWalk > 0) appended += " and ";
    if (m.appendedWalk > 0) {
      appended += "the keyboard walk ";
      appended += Quoted(ending.substr(before));
    }
    appended += " appended";
    changes.push_back(appended);
  }
  for (std::size_t i = 0; i < changes.size(); ++i) {
    text += (i == 0 ? " " : i + 1 == changes.size() ? " and " : ", ") + changes[i];
  }
  return text;
}

std::string Describe(const Match& m) {
  switch (m.kind) {
    case PatternKind::Dictionary: return DescribeWord(m);
    case PatternKind::Keyboard: return "the keyboard walk " + Quoted(m.text);
    case PatternKind::Sequence: return "the sequence " + Quoted(m.text);
    case PatternKind::Repeat:
      return Quoted(FirstCharacters(m.text, m.repeatLength)) + " repeated " +
             CountWord(m.repeatCount) + " times";
    case PatternKind::Date: return "the date " + Quoted(m.text);
    case PatternKind::Year: return "the year " + m.text;
    case PatternKind::Bruteforce: break;
  }
  const int length = static_cast<int>(m.end - m.begin);
  return Plural(length, "other character", "other characters");
}

// Small counts in plain digits ("about 1,200"), large ones as a power of ten ("about 10^12").
std::string GuessCount(double log10Guesses) {
  if (log10Guesses >= 6) {
    std::string power = "about 10^";  // appended, for the same reason as Quoted
    power += std::to_string(static_cast<int>(std::floor(log10Guesses)));
    return power;
  }
  const double guesses = std::pow(10.0, log10Guesses);
  // Two significant digits are all the estimate is worth.
  const double unit = std::pow(10.0, std::max(0.0, std::floor(log10Guesses) - 1));
  const auto rounded = static_cast<long>(std::max(1.0, std::round(guesses / unit) * unit));
  // Grouped by appending, for the same reason as Quoted.
  const std::string digits = std::to_string(rounded);
  std::string grouped = "about ";
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) grouped += ',';
    grouped += digits[i];
  }
  return grouped;
}

std::string Advice(int mark) {
  if (mark < kLowestFairMark)
    return "Use a longer password of several uncommon words or random characters.";
  if (mark < kLowestSafeMark) return "A few more random characters would make it safe.";
  return "Hard to guess.";
}

}  // namespace

int MarkForGuesses(double log10Guesses) {
  // A mark is earned by exceeding its number of guesses: exactly a million guesses is still 59.
  // The small allowance keeps a power of ten computed as 6.0000001 on the lower mark as well.
  const double mark = std::ceil(10.0 * log10Guesses - 1e-6) - 1.0;
  return static_cast<int>(std::clamp(mark, 0.0, 100.0));
}

Rating RatePassword(std::string_view utf8, const WordLists& lists, const DictSettings& settings,
                    int referenceYear) {
  const PasswordText text(utf8);
  const PasswordView password = text.View();
  if (password.empty()) return {0, "The password is empty. " + Advice(0)};
  const Estimate estimate = EstimateGuesses(password, lists, settings.Options(referenceYear));
  Rating rating;
  rating.mark = MarkForGuesses(estimate.log10Guesses);
  std::string head;
  if (static_cast<std::int64_t>(password.size()) < settings.MinLength) {
    rating.mark = std::min(rating.mark, kLowestFairMark - 1);
    head = "Shorter than " + std::to_string(settings.MinLength) + " characters. ";
  }
  const std::string tail =
      "Found within " + GuessCount(estimate.log10Guesses) + " guesses. " + Advice(rating.mark);

  std::vector<std::string> pieces;
  const bool anyPattern =
      std::any_of(estimate.parts.begin(), estimate.parts.end(),
                  [](const Match& m) { return m.kind != PatternKind::Bruteforce; });
  if (anyPattern) {
    for (const Match& m : estimate.parts) pieces.push_back(Describe(m));
  }
  std::string body;
  if (pieces.empty()) {
    body = "No common word or pattern found. ";
  } else {
    // As many parts as fit, then a note that more followed.
    const std::string more = ", and more";
    const std::size_t budget = kMaxExplanation - head.size() - tail.size() - 2;
    body = "Made of ";
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      const std::string next = (i == 0 ? "" : ", ") + pieces[i];
      const std::size_t reserve = i + 1 < pieces.size() ? more.size() : 0;
      if (body.size() + next.size() + reserve > budget) {
        body += more;
        break;
      }
      body += next;
    }
    body += ". ";
  }
  rating.explanation = head + body + tail;
  rating.explanation.resize(ShortTextSize(rating.explanation, kMaxExplanation));
  return rating;
}

}  // namespace kvl::dict
