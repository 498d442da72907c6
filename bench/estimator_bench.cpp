// Speed of the shipped password estimator (Dict.dll, kvl check) on the longest passwords a
// document holds, 255 characters: random ones of several alphabets, and ones built from the
// patterns that give the cheapest-split search the most matches to weigh (runs, repeats, keyboard
// walks in a line and in blocks from any column, dates, words, words with digits, symbols and walks
// after them). Korvale rates a plug-in batch of 256 passwords within its 5 s call limit, so one
// password must stay far below 20 ms; the goal line asks for under 1 ms each.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "core/code_page.h"
#include "plugins/dict/estimator.h"
#include "rules_bench.h"

namespace {

using kvl::dict::EstimateGuesses;
using kvl::dict::kMaxPasswordLength;
using kvl::dict::WordLists;

constexpr double kGoalMilliseconds = 1.0;

std::string Random(const std::string& alphabet, unsigned seed) {
  std::mt19937 random(seed);
  std::string password(kMaxPasswordLength, ' ');
  for (char& c : password) c = alphabet[random() % alphabet.size()];
  return password;
}

// The longest password of characters of another script: kMaxPasswordLength of them, each
// next(k) for k = 0, 1, ..., in UTF-8.
template <typename Next>
std::string OfCharacters(Next next) {
  std::string password;
  for (std::size_t k = 0; k < kMaxPasswordLength; ++k) kvl::AppendUtf8(password, next(k));
  return password;
}

// count characters from first on, at random.
std::string RandomCharacters(char32_t first, unsigned count, unsigned seed) {
  std::mt19937 random(seed);
  return OfCharacters([&](std::size_t) { return first + random() % count; });
}

std::string Repeated(const std::string& part) {
  std::string password;
  while (password.size() < kMaxPasswordLength) password += part;
  password.resize(kMaxPasswordLength);
  return password;
}

struct Case {
  const char* name;
  std::string password;
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases{
      {"random printable", Random("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                  "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ ",
                                  1)},
      {"random lower case", Random("abcdefghijklmnopqrstuvwxyz", 2)},
      {"random digits", Random("0123456789", 3)},
      {"random substitutable", Random("aeilost4310$5@!|7", 4)},
      {"one character", std::string(kMaxPasswordLength, 'a')},
      {"keyboard zigzag", Repeated("as")},
      {"keyboard rows", Repeated("qwertyuiopasdfghjkl")},
      {"sequences", Repeated("abcdefghijklmnopqrstuvwxyz0123456789")},
      {"dates", Repeated("12/05/1999")},
      {"digits and years", Repeated("19871999200120262050")},
      {"words and years", Repeated("dragon1987Sunshine!")},
      {"words", Repeated("correcthorsebatterystaple")},
      {"keyboard blocks", Repeated("1qaz2wsx3edczaq12wsxqweasdzxc")},
      {"words with endings", Repeated("password123!Anna1987?dragon1")},
      {"keyboard blocks anywhere", Repeated("wsxedcrfv3edc4rfv5tgb4r5t6y7u8i")},
      {"words with walks after", Repeated("qwerty!@#Anna1987!@#$\xE9\"'(-\xE8_")},
      // Other scripts: 255 characters of two, three or four bytes each.
      {"random Cyrillic", RandomCharacters(U'\u0410', 64, 5)},
      {"random CJK", RandomCharacters(U'\u4E00', 2000, 6)},
      {"Cyrillic sequences and repeats", OfCharacters([](std::size_t k) {
         return U"\u0430\u0431\u0432\u0433\u0434\u0430\u0431\u04322024"[k % 12];
       })},
      {"emoji", RandomCharacters(U'\U0001F600', 64, 7)},
  };
  return cases;
}

void BM_EstimateLongPassword(benchmark::State& state) {
  const Case& c = Cases()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(c.name);
  for (auto _ : state) {
    benchmark::DoNotOptimize(EstimateGuesses(c.password, WordLists::Builtin(), {}).log10Guesses);
  }
}
BENCHMARK(BM_EstimateLongPassword)->DenseRange(0, 19)->Unit(benchmark::kMillisecond);

}  // namespace

namespace kvl::bench {

// The slowest case's processor time (the machine may be shared), measured again here so that
// the goal line stands on its own.
void PrintEstimatorGoal() {
  double slowest = 0;
  const char* which = "";
  for (const Case& c : Cases()) {
    constexpr int kRounds = 50;
    const std::clock_t start = std::clock();
    for (int i = 0; i < kRounds; ++i) EstimateGuesses(c.password, WordLists::Builtin(), {});
    const double ms = 1000.0 * static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC / kRounds;
    if (ms > slowest) {
      slowest = ms;
      which = c.name;
    }
  }
  std::printf("goal: slowest 255-character password (%s) %.3f ms, goal under %.1f ms: %s\n", which,
              slowest, kGoalMilliseconds, slowest < kGoalMilliseconds ? "met" : "NOT MET");
}

}  // namespace kvl::bench
