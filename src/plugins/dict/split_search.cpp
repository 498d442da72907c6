#include "plugins/dict/split_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kvl::dict {
namespace {

// Below this the parts of a split password would be cheaper than guessing it whole, which no
// attacker can exploit: a part of one character costs at least 10 guesses, a longer part 50.
constexpr double kMinLog10SingleChar = 1.0;
constexpr double kMinLog10Part = 1.69897;  // log10(50)
// Every further part of a split costs an attacker at least this many extra guesses (log10 of
// 10,000), so that many small parts do not undercut one plain part.
constexpr double kLog10PerExtraPart = 4.0;

double Log10Add(double a, double b) {
  const double high = std::max(a, b);
  return high + std::log10(std::pow(10.0, a - high) + std::pow(10.0, b - high));
}

double Log10Factorial(std::size_t n) {
  return std::lgamma(static_cast<double>(n) + 1.0) / std::log(10.0);
}

}  // namespace

// The split of the password into parts that needs the fewest guesses: with l parts of g1..gl
// guesses, an attacker trying every arrangement needs about l! * g1 * ... * gl guesses, plus a
// toll for each part beyond the first. Runs of characters no pattern explains are guessed
// character by character, ten guesses a character.
//
// The search goes by part count, one layer of l parts after another, each layer linear in the
// length and the matches: a run of two or more characters costs its length, so the cheapest run
// ending at k starts where the product before it less its position is lowest, a minimum that
// grows with k. Every further layer costs at least its toll, so the search stops once the toll
// alone reaches the cheapest split found (at the latest after length / 4 layers).
Estimate CheapestSplit(PasswordView pw, std::vector<Match> matches) {
  const std::size_t n = pw.size();
  Estimate result;
  if (n == 0) return result;
  for (Match& m : matches) {
    if (m.end - m.begin == n) continue;
    m.log10Guesses =
        std::max(m.log10Guesses, m.end - m.begin == 1 ? kMinLog10SingleChar : kMinLog10Part);
  }
  // Of the matches of one range only the first of the cheapest can be chosen (a word in several
  // lists, a date read several ways): the others are left out of the search.
  std::vector<std::vector<std::size_t>> endingAt(n + 1);
  for (std::size_t k = 0; k < matches.size(); ++k) {
    std::vector<std::size_t>& ending = endingAt[matches[k].end];
    const auto same = std::find_if(ending.begin(), ending.end(), [&](std::size_t other) {
      return matches[other].begin == matches[k].begin;
    });
    if (same == ending.end()) {
      ending.push_back(k);
    } else if (matches[k].log10Guesses < matches[*same].log10Guesses) {
      *same = k;
    }
  }
  // An unexplained run starts at the beginning or right after a match, never after another run.
  std::vector<bool> runStart(n + 1, false);
  runStart[0] = true;
  for (std::size_t k = 1; k <= n; ++k) runStart[k] = !endingAt[k].empty();

  // State of a layer: position k, whether the last part is an unexplained run.
  constexpr double kNone = std::numeric_limits<double>::infinity();
  struct Step {
    double log10Product = kNone;
    std::size_t from = 0;  // position the last part starts at
    int fromRun = 0;       // state flag of the previous position
    long match = -1;       // the last part's match, -1 for an unexplained run
  };
  auto at = [](std::size_t k, int run) { return k * 2 + static_cast<std::size_t>(run); };
  std::vector<std::vector<Step>> layers(1, std::vector<Step>((n + 1) * 2));
  layers[0][at(0, 0)].log10Product = 0;
  auto runLog10 = [n](std::size_t length) {
    const double plain = static_cast<double>(length);
    return length == n ? plain : std::max(plain, length == 1 ? std::log10(11.0) : std::log10(51.0));
  };
  // The least the rest of the password from k on can add to a product when each of its parts
  // also pays perPart: no part costs less than its match, and a run one guess's power of ten a
  // character. A state of l - 1 parts that layer l extends ends in l parts or more: l! is
  // counted, and every part beyond the l-th multiplies the arrangements by l + 1 or more. With
  // perPart at most log10(l + 1), a state whose product with this rest and the arrangements
  // cannot undercut the cheapest split found leads nowhere. Without perPart the bound stays loose
  // for digits, whose many cheap dates each undercut a run of their length but whose
  // arrangements soon cost more: the search then ran twice as many layers.
  std::vector<std::vector<std::size_t>> startingAt(n);
  for (const std::vector<std::size_t>& ending : endingAt) {
    for (std::size_t index : ending) startingAt[matches[index].begin].push_back(index);
  }
  const auto restPaying = [&](double perPart) {
    std::vector<double> rest(n + 1, 0.0);
    double lowestRunEnd = static_cast<double>(n);  // least of k' + rest[k'] for k' > k
    for (std::size_t k = n; k-- > 0;) {
      rest[k] = lowestRunEnd - static_cast<double>(k) + perPart;
      for (std::size_t index : startingAt[k]) {
        rest[k] =
            std::min(rest[k], matches[index].log10Guesses + perPart + rest[matches[index].end]);
      }
      lowestRunEnd = std::min(lowestRunEnd, static_cast<double>(k) + rest[k]);
    }
    return rest;
  };
  // One bound for each doubling of the part count, worked out when the search gets there.
  std::vector<std::vector<double>> restByDoubling;
  constexpr double kRounding = 1e-9;
  double best = kNone;
  std::size_t bestParts = 0;
  int bestRun = 0;
  for (std::size_t l = 1; l <= n && kLog10PerExtraPart * static_cast<double>(l - 1) < best; ++l) {
    const std::vector<Step>& prev = layers.back();
    const double arrangements = l == 1 ? 0.0 : Log10Factorial(l);
    std::size_t doubling = 0;
    while ((std::size_t{2} << doubling) <= l + 1) ++doubling;
    while (restByDoubling.size() <= doubling) {
      restByDoubling.push_back(
          restPaying(static_cast<double>(restByDoubling.size()) * std::log10(2.0)));
    }
    const std::vector<double>& rest = restByDoubling[doubling];
    const double perPart = static_cast<double>(doubling) * std::log10(2.0);
    // The rest pays for every part it adds, the first of which this layer's arrangements hold.
    const auto leadsNowhere = [&](std::size_t k, int run) {
      const double product = prev[at(k, run)].log10Product;
      return product == kNone || product + rest[k] - perPart + arrangements > best + kRounding;
    };
    std::vector<Step> steps((n + 1) * 2);
    bool reached = false;
    // The run start two or more places back whose product less its position is lowest. Starts
    // whose keys differ by rounding alone are equally cheap: the earliest is kept.
    constexpr double kTie = 1e-9;
    double lowestKey = kNone;
    std::size_t lowestStart = 0;
    for (std::size_t k = 1; k <= n; ++k) {
      Step& here = steps[at(k, 0)];
      for (std::size_t index : endingAt[k]) {
        const Match& m = matches[index];
        for (int run = 0; run < 2; ++run) {
          if (leadsNowhere(m.begin, run)) continue;
          const double product = prev[at(m.begin, run)].log10Product + m.log10Guesses;
          if (product < here.log10Product) here = {product, m.begin, run, static_cast<long>(index)};
        }
      }
      Step& run = steps[at(k, 1)];
      if (k >= 2 && runStart[k - 2]) {
        const double before = prev[at(k - 2, 0)].log10Product;
        if (!leadsNowhere(k - 2, 0) && before - static_cast<double>(k - 2) < lowestKey - kTie) {
          lowestKey = before - static_cast<double>(k - 2);
          lowestStart = k - 2;
        }
      }
      if (lowestKey != kNone) {
        run = {prev[at(lowestStart, 0)].log10Product + runLog10(k - lowestStart), lowestStart, 0,
               -1};
      }
      if (runStart[k - 1] && !leadsNowhere(k - 1, 0)) {
        const double product = prev[at(k - 1, 0)].log10Product + runLog10(1);
        if (product < run.log10Product) run = {product, k - 1, 0, -1};
      }
      reached |= here.log10Product != kNone || run.log10Product != kNone;
    }
    if (!reached) break;
    for (int run = 0; run < 2; ++run) {
      const double product = steps[at(n, run)].log10Product;
      if (product == kNone) continue;
      const double total = l == 1 ? product
                                  : Log10Add(Log10Factorial(l) + product,
                                             kLog10PerExtraPart * static_cast<double>(l - 1));
      if (total < best) {
        best = total;
        bestParts = l;
        bestRun = run;
      }
    }
    layers.push_back(std::move(steps));
  }
  result.log10Guesses = best;
  std::size_t k = n, l = bestParts;
  int run = bestRun;
  while (l > 0) {
    const Step& step = layers[l][at(k, run)];
    if (step.match >= 0) {
      result.parts.push_back(matches[static_cast<std::size_t>(step.match)]);
    } else {
      Match m;
      m.begin = step.from;
      m.end = k;
      m.log10Guesses = runLog10(k - step.from);
      m.text = std::string(pw.Utf8(step.from, k));
      result.parts.push_back(std::move(m));
    }
    k = step.from;
    run = step.fromRun;
    --l;
  }
  std::reverse(result.parts.begin(), result.parts.end());
  return result;
}

}  // namespace kvl::dict
