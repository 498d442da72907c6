#include "generator/password_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "generator/random_draws.h"
#include "support/fake_services.h"

namespace kvl::generator {
namespace {

using test::SeededRandom;

ClassOptions On(std::int32_t min, std::int32_t max) {
  return {true, min, max};
}
constexpr ClassOptions kOff{false, 0, 10};

GeneratorSettings Fixed(std::int32_t length, std::array<ClassOptions, kClassCount> classes) {
  GeneratorSettings s;
  s.classes = classes;
  s.fixedLength = true;
  s.length = length;
  return s;
}

GeneratorSettings Range(std::int32_t low, std::int32_t high,
                        std::array<ClassOptions, kClassCount> classes) {
  GeneratorSettings s = Fixed(8, classes);
  s.fixedLength = false;
  s.lengthMin = low;
  s.lengthMax = high;
  return s;
}

// -1 for a character of no class.
int ClassOf(char c) {
  for (int k = 0; k < kClassCount; ++k) {
    if (ClassCharacters(static_cast<CharClass>(k)).find(c) != std::string::npos) return k;
  }
  return -1;
}

std::array<std::int32_t, kClassCount> CountClasses(const std::string& password) {
  std::array<std::int32_t, kClassCount> counts{};
  for (char c : password) {
    const int k = ClassOf(c);
    EXPECT_GE(k, 0) << "character " << static_cast<int>(c) << " of no class";
    if (k >= 0) ++counts[k];
  }
  return counts;
}

// Every password obeys the options: its length, and each class's count within its bounds (0 for
// a disabled class).
void ExpectObeys(const GeneratorSettings& s, const std::string& password) {
  const auto length = static_cast<std::int32_t>(password.size());
  EXPECT_GE(length, s.fixedLength ? s.length : s.lengthMin) << password;
  EXPECT_LE(length, s.fixedLength ? s.length : s.lengthMax) << password;
  const auto counts = CountClasses(password);
  for (int k = 0; k < kClassCount; ++k) {
    const ClassOptions& c = s.classes[k];
    EXPECT_GE(counts[k], c.enabled ? c.min : 0) << "class " << k << " in " << password;
    EXPECT_LE(counts[k], c.enabled ? c.max : 0) << "class " << k << " in " << password;
  }
}

double ChiSquare(const std::vector<long>& observed) {
  long total = 0;
  for (long o : observed) total += o;
  const double expected = static_cast<double>(total) / static_cast<double>(observed.size());
  double chi = 0;
  for (long o : observed) chi += (static_cast<double>(o) - expected) * (o - expected) / expected;
  return chi;
}

// The bound a chi-square statistic of a true distribution exceeds with a probability of about one
// in a million (Wilson-Hilferty, z = 4.753), by number of categories. The seeds are fixed, so a
// pass is a pass every time, while a generator biased by a few per cent in one category fails.
double ChiSquareBound(std::size_t categories) {
  const double df = static_cast<double>(categories - 1);
  const double a = 2.0 / (9.0 * df);
  return df * std::pow(1.0 - a + 4.753 * std::sqrt(a), 3.0);
}

TEST(ClassCharacters, AreThePrintableAsciiSplitIntoFourClasses) {
  std::string all;
  for (int k = 0; k < kClassCount; ++k) all += ClassCharacters(static_cast<CharClass>(k));
  EXPECT_EQ(ClassCharacters(kSmall), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(ClassCharacters(kNumber), "0123456789");
  EXPECT_EQ(ClassCharacters(kSign), " !\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~");
  std::sort(all.begin(), all.end());
  std::string printable;
  for (char c = ' '; c <= '~'; ++c) printable.push_back(c);
  EXPECT_EQ(all, printable);
}

struct Feasible {
  const char* name;
  GeneratorSettings settings;
};

TEST(GeneratePassword, MakesPasswordsThatObeyTheirOptions) {
  const Feasible cases[] = {
      {"first start: 8 small letters", Fixed(8, {On(0, 8), kOff, kOff, kOff})},
      {"min equal to max is exact", Fixed(10, {On(0, 10), On(3, 3), kOff, On(2, 2)})},
      {"a disabled class adds nothing", Fixed(6, {On(0, 6), {false, 5, 5}, kOff, kOff})},
      {"range reaching above the highest total", Range(6, 10, {On(0, 8), kOff, kOff, kOff})},
      {"range with an exact class", Range(6, 10, {On(0, 10), kOff, On(2, 2), kOff})},
      {"range with equal bounds", Range(7, 7, {On(0, 7), On(0, 7), On(0, 7), On(0, 7)})},
      {"only signs", Fixed(12, {kOff, kOff, kOff, On(0, 12)})},
      {"longest length", Fixed(kMaxCount, {On(0, kMaxCount), kOff, kOff, On(100, 200)})},
  };
  SeededRandom random(7);
  for (const Feasible& c : cases) {
    SCOPED_TRACE(c.name);
    for (int run = 0; run < 200; ++run) {
      std::string password;
      ASSERT_EQ(GeneratePassword(c.settings, random, password), GenerateResult::kDone);
      ExpectObeys(c.settings, password);
      if (c.settings.length == kMaxCount) break;
    }
  }
}

TEST(GeneratePassword, ReachesEveryLengthOfARange) {
  SeededRandom random(3);
  const GeneratorSettings s = Range(6, 10, {On(0, 8), kOff, kOff, kOff});
  std::map<std::size_t, int> lengths;
  for (int run = 0; run < 300; ++run) {
    std::string password;
    ASSERT_EQ(GeneratePassword(s, random, password), GenerateResult::kDone);
    ++lengths[password.size()];
  }
  EXPECT_EQ(lengths.size(), 3u);  // 6, 7 and 8: the range cut at the highest total
  EXPECT_EQ(lengths.begin()->first, 6u);
  EXPECT_EQ(lengths.rbegin()->first, 8u);
}

TEST(GeneratePassword, RefusesOptionsThatAllowNoPassword) {
  const Feasible cases[] = {
      {"no class enabled", Fixed(8, {kOff, kOff, kOff, kOff})},
      {"highest total below the length", Fixed(8, {On(0, 3), kOff, On(0, 3), kOff})},
      {"lowest total above the length", Fixed(4, {On(3, 10), kOff, On(2, 10), kOff})},
      {"range entirely above the highest total", Range(6, 10, {On(0, 3), kOff, kOff, kOff})},
      {"range entirely below the lowest total", Range(2, 4, {On(5, 8), kOff, kOff, kOff})},
      {"class minimum above its maximum", Fixed(8, {On(0, 8), On(5, 3), kOff, kOff})},
      {"range bounds reversed", Range(10, 6, {On(0, 10), kOff, kOff, kOff})},
      {"negative minimum", Fixed(8, {On(-1, 8), kOff, kOff, kOff})},
      {"length 0", Fixed(0, {On(0, 8), kOff, kOff, kOff})},
      {"count beyond the limit", Fixed(8, {On(0, kMaxCount + 1), kOff, kOff, kOff})},
  };
  SeededRandom random;
  for (const Feasible& c : cases) {
    SCOPED_TRACE(c.name);
    std::string password = "previous";
    EXPECT_EQ(GeneratePassword(c.settings, random, password), GenerateResult::kImpossible);
    EXPECT_EQ(password, "previous");
  }
}

TEST(GeneratePassword, AFailingRandomSourceMakesNoPassword) {
  SeededRandom random;
  random.failing = true;
  std::string password = "previous";
  EXPECT_EQ(GeneratePassword(Fixed(8, {On(0, 8), kOff, kOff, kOff}), random, password),
            GenerateResult::kRandomFailed);
  EXPECT_EQ(password, "previous");
}

// Many passwords from every class at once: every class keeps its bounds, and within each class
// every character comes up equally often.
TEST(GeneratePassword, CharactersOfEachClassAreUniform) {
  const GeneratorSettings s = Range(12, 30, {On(2, 8), On(1, 8), On(3, 8), On(2, 8)});
  SeededRandom random(2024);
  std::array<std::vector<long>, kClassCount> frequency;
  for (int k = 0; k < kClassCount; ++k) {
    frequency[k].assign(ClassCharacters(static_cast<CharClass>(k)).size(), 0);
  }
  for (int run = 0; run < 20000; ++run) {
    std::string password;
    ASSERT_EQ(GeneratePassword(s, random, password), GenerateResult::kDone);
    ExpectObeys(s, password);
    for (char c : password) {
      const int k = ClassOf(c);
      ++frequency[k][ClassCharacters(static_cast<CharClass>(k)).find(c)];
    }
  }
  for (int k = 0; k < kClassCount; ++k) {
    SCOPED_TRACE(k);
    EXPECT_LT(ChiSquare(frequency[k]), ChiSquareBound(frequency[k].size()));
  }
}

// One character of each of three classes: each of the six orders must be equally likely. The
// textbook mistake of swapping each position with any position makes some orders 25% likelier.
TEST(GeneratePassword, EveryOrderOfTheCharactersIsEquallyLikely) {
  const GeneratorSettings s = Fixed(3, {On(1, 1), On(1, 1), On(1, 1), kOff});
  SeededRandom random(11);
  std::map<std::string, long> orders;
  for (int run = 0; run < 60000; ++run) {
    std::string password;
    ASSERT_EQ(GeneratePassword(s, random, password), GenerateResult::kDone);
    std::string pattern;
    for (char c : password) pattern.push_back(static_cast<char>('0' + ClassOf(c)));
    ++orders[pattern];
  }
  ASSERT_EQ(orders.size(), 6u);
  std::vector<long> observed;
  for (const auto& [order, count] : orders) observed.push_back(count);
  EXPECT_LT(ChiSquare(observed), ChiSquareBound(observed.size()));
}

using Counts = std::array<std::int32_t, kClassCount>;
using Distribution = std::map<Counts, double>;

// The exact distribution of the class counts, found by following every branch of the algorithm
// with its probability: each enabled class's count drawn uniformly from its bounds, the target
// drawn uniformly from the range cut to the totals, then counts moved one at a time from a start
// class drawn from all four, stepping cyclically past classes that cannot move. Only for small
// options: the branches multiply.
Distribution ExactCounts(const GeneratorSettings& s) {
  Counts low{}, high{};
  for (int k = 0; k < kClassCount; ++k) {
    if (!s.classes[k].enabled) continue;
    low[k] = s.classes[k].min;
    high[k] = s.classes[k].max;
  }
  Distribution initial{{Counts{}, 1.0}};
  for (int k = 0; k < kClassCount; ++k) {
    Distribution next;
    for (const auto& [counts, p] : initial) {
      for (std::int32_t v = low[k]; v <= high[k]; ++v) {
        Counts c = counts;
        c[k] = v;
        next[c] += p / (high[k] - low[k] + 1);
      }
    }
    initial.swap(next);
  }
  auto sum = [](const Counts& c) { return c[0] + c[1] + c[2] + c[3]; };
  const std::int32_t lowest = sum(low), highest = sum(high);
  const std::int32_t lower = s.fixedLength ? s.length : s.lengthMin;
  const std::int32_t upper = s.fixedLength ? s.length : s.lengthMax;
  const std::int32_t first = lower == upper ? lower : std::max(lower, lowest);
  const std::int32_t last = lower == upper ? upper : std::min(upper, highest);

  Distribution result;
  for (std::int32_t target = first; target <= last; ++target) {
    Distribution current;
    for (const auto& [counts, p] : initial) current[counts] = p / (last - first + 1);
    while (!current.empty()) {
      Distribution next;
      for (const auto& [counts, p] : current) {
        const std::int32_t total = sum(counts);
        if (total == target) {
          result[counts] += p;
          continue;
        }
        const int step = total > target ? -1 : +1;
        for (int start = 0; start < kClassCount; ++start) {
          Counts c = counts;
          for (int i = 0; i < kClassCount; ++i) {
            const int k = (start + i) % kClassCount;
            if (step < 0 ? c[k] > low[k] : c[k] < high[k]) {
              c[k] += step;
              break;
            }
          }
          next[c] += p / kClassCount;
        }
      }
      current.swap(next);
    }
  }
  return result;
}

// Pearson's statistic of observed outcomes against exact probabilities; an outcome the
// distribution cannot give fails at once.
template <typename Key>
double ChiSquare(const std::map<Key, long>& observed, const std::map<Key, double>& expected) {
  long total = 0;
  for (const auto& [key, count] : observed) {
    EXPECT_TRUE(expected.contains(key)) << "an outcome of probability 0 came up";
    total += count;
  }
  double chi = 0;
  for (const auto& [key, p] : expected) {
    const double e = p * static_cast<double>(total);
    EXPECT_GE(e, 5.0) << "too few runs for a chi-square test";
    const auto it = observed.find(key);
    const double o = it == observed.end() ? 0.0 : static_cast<double>(it->second);
    chi += (o - e) * (o - e) / e;
  }
  return chi;
}

// What a password shows of the algorithm: its class counts, its length, or the class of its one
// character.
struct Outcome {
  const char* name;
  GeneratorSettings settings;
  int (*key)(const Counts&);
};

int CountsKey(const Counts& c) {
  return ((c[0] * 64 + c[1]) * 64 + c[2]) * 64 + c[3];
}
int LengthKey(const Counts& c) {
  return c[0] + c[1] + c[2] + c[3];
}
int OnlyClassKey(const Counts& c) {
  return static_cast<int>(std::find(c.begin(), c.end(), 1) - c.begin());
}

// The passwords' class counts, lengths and (for one-character passwords) classes follow the
// algorithm's exact distribution: a start class drawn from fewer than four, a pass that does not
// wrap, a wrong draw of the counts or of the target all shift it.
TEST(GeneratePassword, CountsAndLengthsFollowTheAlgorithmsExactDistribution) {
  const Outcome cases[] = {
      {"class counts", Fixed(6, {On(0, 4), On(1, 3), On(0, 2), kOff}), CountsKey},
      {"class counts of four classes", Fixed(5, {On(0, 3), On(1, 2), On(0, 2), On(0, 1)}),
       CountsKey},
      {"class counts that mostly grow", Fixed(8, {On(0, 3), On(0, 3), On(0, 4), kOff}), CountsKey},
      {"target length of a range", Range(3, 12, {On(0, 3), kOff, On(1, 4), On(0, 2)}), LengthKey},
      {"target length cut by the lowest total", Range(2, 6, {On(2, 5), On(1, 3), kOff, kOff}),
       LengthKey},
      {"first class of the cyclic pass", Fixed(1, {On(0, 1), On(0, 1), On(0, 1), kOff}),
       OnlyClassKey},
  };
  SeededRandom random(1979);
  for (const Outcome& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<int, double> expected;
    for (const auto& [counts, p] : ExactCounts(c.settings)) expected[c.key(counts)] += p;
    std::map<int, long> observed;
    for (int run = 0; run < 40000; ++run) {
      std::string password;
      ASSERT_EQ(GeneratePassword(c.settings, random, password), GenerateResult::kDone);
      ++observed[c.key(CountClasses(password))];
    }
    ASSERT_GE(expected.size(), 2u);
    EXPECT_LT(ChiSquare(observed, expected), ChiSquareBound(expected.size()));
  }
}

// Gives the bytes of its script, then zeros.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  bool Fill(std::uint8_t* data, std::size_t size) override {
    for (std::size_t i = 0; i < size; ++i) data[i] = next_ < bytes_.size() ? bytes_[next_++] : 0;
    return true;
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::size_t next_ = 0;
};

TEST(RandomDraws, RejectsTheValuesThatWouldBiasARange) {
  struct Case {
    std::int32_t low, high;
    std::vector<std::uint8_t> bytes;
    std::int32_t expected;
  };
  const Case cases[] = {
      // 2^32 mod 3 = 1: 0xFFFFFFFF is the one value rejected; the next draw (5) gives 5 mod 3.
      {0, 2, {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 5}, 2},
      {0, 2, {0xFF, 0xFF, 0xFF, 0xFD, 0, 0, 0, 5}, 1},  // 0xFFFFFFFD is kept: 4294967293 mod 3
      {10, 10, {0xFF, 0xFF, 0xFF, 0xFF}, 10},
      {-5, 5, {0, 0, 0, 13}, -3},  // 13 mod 11 = 2
      {0, 25, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    ScriptedRandom source(c.bytes);
    RandomDraws draws(source);
    EXPECT_EQ(draws.Between(c.low, c.high), c.expected) << c.low << ".." << c.high;
  }
}

}  // namespace
}  // namespace kvl::generator
