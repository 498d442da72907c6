#include "generator/password_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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

// Bounds that a uniform draw exceeds with a probability of about one in a million, by degrees of
// freedom (categories - 1). The seed is fixed, so a pass is a pass every time.
double ChiSquareBound(std::size_t categories) {
  switch (categories - 1) {
    case 5: return 37.5;
    case 9: return 46.0;
    case 25: return 74.5;
    case 32: return 85.8;
  }
  ADD_FAILURE() << "no bound for " << categories << " categories";
  return 0;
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
