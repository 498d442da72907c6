/*
 * Tests loading and saving `GeneratorSettings` under `kMintorKey` in an in-memory
 * `MemoryKeyStore`. A missing key gives the defaults and is not created by reading. A save writes
 * exactly sixteen named values, booleans included, as 32-bit integers. A value of the wrong type
 * falls back to its default alone, a save replaces any earlier values and subkeys, and a key that
 * cannot be created makes the save return false.
 */
#include "generator/mintor_settings.h"

#include <gtest/gtest.h>

#include "settings/memory_key_store.h"

namespace kvl::generator {
namespace {

// The sixteen value names a save must write, four per class followed by the four length values.
const char* const kNames[] = {"Small",       "SmallMin",   "SmallMax",  "Capital",
                              "CapitalMin",  "CapitalMax", "Number",    "NumberMin",
                              "NumberMax",   "Sign",       "SignMin",   "SignMax",
                              "FixedLength", "Length",     "LengthMin", "LengthMax"};

// Values unlike the defaults, with booleans both off and on; `lengthMin` 12 lies above `length`
// 11, and the round trip shows loading does not reorder them.
GeneratorSettings Unusual() {
  GeneratorSettings s;
  s.classes = {{{false, 1, 2}, {true, 3, 4}, {true, 5, 6}, {true, 7, 9}}};
  s.fixedLength = false;
  s.length = 11;
  s.lengthMin = 12;
  s.lengthMax = 13;
  return s;
}

TEST(MintorSettings, MissingKeyGivesTheDefaults) {
  MemoryKeyStore store;
  const GeneratorSettings s = LoadMintorSettings(store);
  EXPECT_TRUE(s == GeneratorSettings{});
  EXPECT_TRUE(s.classes[kSmall].enabled);
  EXPECT_EQ(s.classes[kSmall].max, 10);
  EXPECT_FALSE(s.classes[kSign].enabled);
  EXPECT_TRUE(s.fixedLength);
  EXPECT_EQ(s.length, 8);
  EXPECT_EQ(s.lengthMin, 6);
  EXPECT_EQ(s.lengthMax, 10);
  EXPECT_FALSE(store.KeyExists(kMintorKey));  // reading never creates the key
}

TEST(MintorSettings, SavedValuesComeBack) {
  MemoryKeyStore store;
  ASSERT_TRUE(SaveMintorSettings(Unusual(), store));
  EXPECT_TRUE(LoadMintorSettings(store) == Unusual());
  const auto values = store.ValuesOf(kMintorKey);
  EXPECT_EQ(values.size(), 16u);
  for (const char* name : kNames) EXPECT_TRUE(values.count(name)) << name;
  EXPECT_EQ(std::get<std::int32_t>(values.at("Small")), 0);  // Booleans as 0 and 1
  EXPECT_EQ(std::get<std::int32_t>(values.at("Capital")), 1);
}

TEST(MintorSettings, ValuesOfTheWrongTypeCountAsMissing) {
  MemoryKeyStore store;
  ASSERT_TRUE(SaveMintorSettings(Unusual(), store));
  // Overwrites two values with strings in place of 32-bit integers.
  auto& values = store.Keys()["software\\tessaron\\mintor"];
  values["Length"] = std::string("20");
  values["Capital"] = std::string("1");
  const GeneratorSettings s = LoadMintorSettings(store);
  EXPECT_EQ(s.length, GeneratorSettings{}.length);
  // The unreadable `Capital` falls back to its default, off, even though the saved value was on.
  EXPECT_FALSE(s.classes[kCapital].enabled);
  EXPECT_EQ(s.lengthMin, 12);  // the others still read
}

TEST(MintorSettings, SavingWritesTheKeyAfresh) {
  MemoryKeyStore store;
  // A stray value and a subkey must both be gone after the save.
  store.Keys()["software\\tessaron\\mintor"]["Stranger"] = std::int32_t{5};
  store.Keys()["software\\tessaron\\mintor\\sub"]["X"] = std::int32_t{1};
  ASSERT_TRUE(SaveMintorSettings(GeneratorSettings{}, store));
  EXPECT_EQ(store.ValuesOf(kMintorKey).size(), 16u);
  EXPECT_FALSE(store.ValuesOf(kMintorKey).count("Stranger"));
  EXPECT_FALSE(store.KeyExists("Software\\Tessaron\\Mintor\\sub"));
}

TEST(MintorSettings, AKeyThatCannotBeCreatedSavesNothing) {
  MemoryKeyStore store;
  // Listing the key in `lockedKeys` makes it uncreatable.
  store.lockedKeys.push_back(kMintorKey);
  EXPECT_FALSE(SaveMintorSettings(GeneratorSettings{}, store));
}

}  // namespace
}  // namespace kvl::generator
