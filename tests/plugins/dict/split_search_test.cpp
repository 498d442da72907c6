#include "plugins/dict/split_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace kvl::dict {
namespace {

// The cheapest split by its definition, without the search's shortcuts: l parts of guesses
// g1..gl cost l! * g1 * ... * gl plus 10^4 for each part beyond the first, so for every part
// count l the least product of l parts is found (over every position and whether the last part
// was an unexplained run), then the counts are compared. A run, never right after another, costs
// ten guesses a character, at least 11 for one character and 51 for more; a match that does not
// cover the whole password at least 10 guesses for one character and 50 for more.
double CheapestByEveryPartCount(std::size_t n, const std::vector<Match>& matches) {
  const auto runCost = [n](std::size_t length) {
    if (length == n) return static_cast<double>(length);
    return length == 1 ? std::log10(11.0) : std::max(static_cast<double>(length), std::log10(51.0));
  };
  // least[k][run]: the least product of the parts so far that end at k.
  std::vector<std::array<double, 2>> least(n + 1, {INFINITY, INFINITY});
  least[0][0] = 0;
  double best = INFINITY;
  for (std::size_t parts = 1; parts <= n; ++parts) {
    std::vector<std::array<double, 2>> next(n + 1, {INFINITY, INFINITY});
    for (std::size_t k = 0; k < n; ++k) {
      for (const Match& m : matches) {
        if (m.begin != k) continue;
        const double floor = m.end - m.begin == 1 ? 1.0 : std::log10(50.0);
        const double cost = m.end - m.begin == n ? m.log10Guesses : std::max(m.log10Guesses, floor);
        next[m.end][0] = std::min(next[m.end][0], std::min(least[k][0], least[k][1]) + cost);
      }
      for (std::size_t end = k + 1; end <= n; ++end) {
        next[end][1] = std::min(next[end][1], least[k][0] + runCost(end - k));
      }
    }
    least = next;
    const double product = std::min(least[n][0], least[n][1]);
    if (product == INFINITY) continue;
    const double l = static_cast<double>(parts);
    best = std::min(best, parts == 1 ? product
                                     : std::log10(std::tgamma(l + 1) * std::pow(10.0, product) +
                                                  std::pow(10.0, 4.0 * (l - 1))));
  }
  return best;
}

TEST(DictSplitSearch, FindsTheCheapestOfEverySplit) {
  // Random matches over random ranges, most far cheaper than their length, so that the best
  // splits have many parts: the search leaves out states by bounds on what the rest of the
  // password and the arrangements of its parts add, and a bound set too high misses the cheapest.
  std::mt19937 random(17);
  for (int round = 0; round < 300; ++round) {
    const std::size_t n = 1 + random() % 80;
    std::vector<Match> matches(random() % (2 * n));
    for (Match& m : matches) {
      m.begin = random() % n;
      m.end = std::min(n, m.begin + 1 + random() % 10);
      m.kind = PatternKind::Dictionary;
      m.log10Guesses = static_cast<double>(random() % 100) / 100.0 *
                       static_cast<double>(m.end - m.begin) * (random() % 2 ? 0.3 : 1.0);
    }
    const PasswordText password(std::string(n, 'x'));
    const Estimate found = CheapestSplit(password.View(), matches);
    EXPECT_NEAR(found.log10Guesses, CheapestByEveryPartCount(n, matches), 1e-6)
        << "round " << round;
  }
}

}  // namespace
}  // namespace kvl::dict
