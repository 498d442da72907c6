/*
 * Stores Mintor's options as sixteen numbers under one registry key, driven by the kRows table.
 * Each row names a value and points at the field it holds, and Get and Set convert between that
 * field and its stored number. Loading walks the rows and reads whatever is present; saving
 * rewrites the key from scratch and writes every row.
 */
#include "generator/mintor_settings.h"

#include <variant>

namespace kvl::generator {
namespace {

using Flag = bool GeneratorSettings::*;
using Number = std::int32_t GeneratorSettings::*;
using ClassFlag = bool ClassOptions::*;
using ClassNumber = std::int32_t ClassOptions::*;

// A value of the key: a field of the settings, or a field of one class's options.
struct Row {
  const char* name;
  int cls;  // the class, for class fields; -1 otherwise
  std::variant<Flag, Number, ClassFlag, ClassNumber> field;
};

// The rows' order is the order the values are written in; a class row's cls picks the entry of
// settings.classes that its member pointer applies to.
const Row kRows[] = {
    {"Small", kSmall, &ClassOptions::enabled},
    {"SmallMin", kSmall, &ClassOptions::min},
    {"SmallMax", kSmall, &ClassOptions::max},
    {"Capital", kCapital, &ClassOptions::enabled},
    {"CapitalMin", kCapital, &ClassOptions::min},
    {"CapitalMax", kCapital, &ClassOptions::max},
    {"Number", kNumber, &ClassOptions::enabled},
    {"NumberMin", kNumber, &ClassOptions::min},
    {"NumberMax", kNumber, &ClassOptions::max},
    {"Sign", kSign, &ClassOptions::enabled},
    {"SignMin", kSign, &ClassOptions::min},
    {"SignMax", kSign, &ClassOptions::max},
    {"FixedLength", -1, &GeneratorSettings::fixedLength},
    {"Length", -1, &GeneratorSettings::length},
    {"LengthMin", -1, &GeneratorSettings::lengthMin},
    {"LengthMax", -1, &GeneratorSettings::lengthMax},
};

// The stored form of a value: Booleans as 0 or 1.
std::int32_t Get(const Row& row, const GeneratorSettings& s) {
  if (const auto* f = std::get_if<Flag>(&row.field)) return s.**f ? 1 : 0;
  if (const auto* n = std::get_if<Number>(&row.field)) return s.**n;
  if (const auto* cf = std::get_if<ClassFlag>(&row.field)) return s.classes[row.cls].**cf ? 1 : 0;
  // ClassNumber is the only alternative left, so std::get does not throw here.
  return s.classes[row.cls].*std::get<ClassNumber>(row.field);
}

void Set(const Row& row, GeneratorSettings& s, std::int32_t value) {
  if (const auto* f = std::get_if<Flag>(&row.field)) {
    // Any nonzero stored number reads as true, so a stored 2 still turns the flag on.
    s.** f = value != 0;
  } else if (const auto* n = std::get_if<Number>(&row.field)) {
    s.** n = value;
  } else if (const auto* cf = std::get_if<ClassFlag>(&row.field)) {
    s.classes[row.cls].** cf = value != 0;
  } else {
    s.classes[row.cls].*std::get<ClassNumber>(row.field) = value;
  }
}

}  // namespace

GeneratorSettings LoadMintorSettings(KeyStore& store) {
  GeneratorSettings settings;
  const auto key = store.OpenKey(kMintorKey, false);
  // Without the key, every option keeps its default.
  if (!key) return settings;
  for (const Row& row : kRows) {
    if (const auto value = key->ReadNumber(row.name)) Set(row, settings, *value);
  }
  return settings;
}

bool SaveMintorSettings(const GeneratorSettings& settings, KeyStore& store) {
  if (store.KeyExists(kMintorKey)) store.DeleteKeyTree(kMintorKey);
  const auto key = store.OpenKey(kMintorKey, true);
  if (!key) return false;
  bool written = true;
  // WriteNumber comes before &&, so every row is still written after one write fails; the result
  // is false if any write failed.
  for (const Row& row : kRows) written = key->WriteNumber(row.name, Get(row, settings)) && written;
  return written;
}

}  // namespace kvl::generator
