#include "generator/password_generator.h"

#include <algorithm>
#include <numeric>
#include <utility>

#include "core/burn.h"
#include "generator/random_draws.h"

namespace kvl::generator {
namespace {

// Runs of consecutive ASCII characters: first character and count.
struct CharRange {
  char first;
  int count;
};

constexpr CharRange kSmallRange{'a', 26};
constexpr CharRange kCapitalRange{'A', 26};
constexpr CharRange kNumberRange{'0', 10};
// The signs lie in four runs between the letters and digits.
constexpr CharRange kSignRanges[] = {{' ', 16}, {':', 7}, {'[', 6}, {'{', 4}};
constexpr int kSignCount = 33;

char DrawFrom(CharRange range, RandomDraws& draws) {
  return static_cast<char>(range.first + draws.Between(0, range.count - 1));
}

char DrawSign(RandomDraws& draws) {
  int k = draws.Between(0, kSignCount - 1);
  for (const CharRange& range : kSignRanges) {
    if (k < range.count) return static_cast<char>(range.first + k);
    k -= range.count;
  }
  return kSignRanges[0].first;  // not reached: the runs hold kSignCount characters
}

char DrawCharacter(int c, RandomDraws& draws) {
  switch (c) {
    case kSmall: return DrawFrom(kSmallRange, draws);
    case kCapital: return DrawFrom(kCapitalRange, draws);
    case kNumber: return DrawFrom(kNumberRange, draws);
    default: return DrawSign(draws);
  }
}

bool InCountRange(std::int32_t value) {
  return value >= 0 && value <= kMaxCount;
}

bool IsLength(std::int32_t value) {
  return value >= 1 && value <= kMaxCount;
}

// Settings that describe no set of passwords at all (see GeneratePassword).
bool AreMeaningful(const GeneratorSettings& s) {
  for (const ClassOptions& c : s.classes) {
    if (c.enabled && (!InCountRange(c.min) || !InCountRange(c.max) || c.min > c.max)) return false;
  }
  if (s.fixedLength) return IsLength(s.length);
  return IsLength(s.lengthMin) && IsLength(s.lengthMax) && s.lengthMin <= s.lengthMax;
}

// Steps cyclically from a random class to the first one that may move, and moves it by step.
void MoveOneCount(std::array<std::int32_t, kClassCount>& counts,
                  const std::array<ClassOptions, kClassCount>& bounds, int step,
                  RandomDraws& draws) {
  const int start = draws.Between(0, kClassCount - 1);
  for (int i = 0; i < kClassCount; ++i) {
    const int c = (start + i) % kClassCount;
    const bool canMove = step < 0 ? counts[c] > bounds[c].min : counts[c] < bounds[c].max;
    if (canMove) {
      counts[c] += step;
      return;
    }
  }
}

void Generate(const GeneratorSettings& s, RandomDraws& draws, std::string& out) {
  // Disabled classes take part with no characters at all.
  std::array<ClassOptions, kClassCount> bounds{};
  std::array<std::int32_t, kClassCount> counts{};
  std::int32_t lowest = 0;
  std::int32_t highest = 0;
  for (int c = 0; c < kClassCount; ++c) {
    bounds[c] = s.classes[c].enabled ? s.classes[c] : ClassOptions{false, 0, 0};
    if (bounds[c].enabled) counts[c] = draws.Between(bounds[c].min, bounds[c].max);
    lowest += bounds[c].min;
    highest += bounds[c].max;
  }

  const std::int32_t lower = s.fixedLength ? s.length : s.lengthMin;
  const std::int32_t upper = s.fixedLength ? s.length : s.lengthMax;
  const std::int32_t target =
      lower == upper ? lower : draws.Between(std::max(lower, lowest), std::min(upper, highest));

  // lowest <= target <= highest, so a class that can move always exists.
  auto sum = [&counts] { return std::accumulate(counts.begin(), counts.end(), std::int32_t{0}); };
  while (sum() > target) MoveOneCount(counts, bounds, -1, draws);
  while (sum() < target) MoveOneCount(counts, bounds, +1, draws);

  out.reserve(static_cast<std::size_t>(target));
  for (int c = 0; c < kClassCount; ++c) {
    for (std::int32_t i = 0; i < counts[c]; ++i) out.push_back(DrawCharacter(c, draws));
  }
  // Fisher-Yates: every order of the characters is equally likely. (Swapping each position with
  // any position of the whole text favours some orders, which would tell an attacker where the
  // letters, digits and signs most likely stand.)
  for (std::size_t p = out.size(); p > 1; --p) {
    const auto q = static_cast<std::size_t>(draws.Between(0, static_cast<std::int32_t>(p - 1)));
    std::swap(out[p - 1], out[q]);
  }
}

}  // namespace

std::string ClassCharacters(CharClass c) {
  std::string characters;
  if (c == kSign) {
    for (const CharRange& range : kSignRanges) {
      for (int i = 0; i < range.count; ++i)
        characters.push_back(static_cast<char>(range.first + i));
    }
    return characters;
  }
  const CharRange range = c == kSmall ? kSmallRange : c == kCapital ? kCapitalRange : kNumberRange;
  for (int i = 0; i < range.count; ++i) characters.push_back(static_cast<char>(range.first + i));
  return characters;
}

GenerateResult GeneratePassword(const GeneratorSettings& settings, RandomSource& random,
                                std::string& password) {
  if (!AreMeaningful(settings)) return GenerateResult::kImpossible;
  std::int32_t lowest = 0;
  std::int32_t highest = 0;
  for (const ClassOptions& c : settings.classes) {
    if (!c.enabled) continue;
    lowest += c.min;
    highest += c.max;
  }
  const std::int32_t lower = settings.fixedLength ? settings.length : settings.lengthMin;
  const std::int32_t upper = settings.fixedLength ? settings.length : settings.lengthMax;
  if (upper < lowest || lower > highest) return GenerateResult::kImpossible;

  std::string made;
  try {
    RandomDraws draws(random);
    Generate(settings, draws, made);
  } catch (const RandomFailure&) {
    Burn(made);
    return GenerateResult::kRandomFailed;
  }
  Burn(password);
  password.swap(made);
  return GenerateResult::kDone;
}

}  // namespace kvl::generator
