// Mintor's password generation: the sixteen options, and one password made from them with draws
// from a secure random source. Portable: the window, kvl and the tests share it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/services.h"

namespace kvl::generator {

// The four character classes, in the order the options list them and the password is built.
enum CharClass { kSmall, kCapital, kNumber, kSign };
inline constexpr int kClassCount = 4;

struct ClassOptions {
  bool enabled = false;
  std::int32_t min = 0;
  std::int32_t max = 10;
  friend bool operator==(const ClassOptions&, const ClassOptions&) = default;
};

// The sixteen options, with the defaults of a first start (named as the registry values).
struct GeneratorSettings {
  std::array<ClassOptions, kClassCount> classes{{{true, 0, 10}, {}, {}, {}}};
  bool fixedLength = true;
  std::int32_t length = 8;
  std::int32_t lengthMin = 6;
  std::int32_t lengthMax = 10;
  friend bool operator==(const GeneratorSettings&, const GeneratorSettings&) = default;
};

// The counts the window can hold (16-bit signed); longer passwords are not asked for.
inline constexpr std::int32_t kMaxCount = 32767;

// The characters of a class: 26 small letters, 26 capitals, 10 digits, and the 33 signs (every
// printable ASCII character that is neither a letter nor a digit, space included).
std::string ClassCharacters(CharClass c);

enum class GenerateResult {
  kDone,
  // No password satisfies the options.
  kImpossible,
  // The random source failed; no password was made.
  kRandomFailed,
};

// Makes one password into password (replaced only on kDone).
//
// Options no password can satisfy are refused, and so are options that are not options at all:
// an enabled class whose minimum is above its maximum, a length range whose lower bound is above
// its upper one, a count outside 0..kMaxCount, or a length below 1. Refusing them is what the user
// can understand (the message says the options are the problem) and it ends at once.
GenerateResult GeneratePassword(const GeneratorSettings& settings, RandomSource& random,
                                std::string& password);

}  // namespace kvl::generator
