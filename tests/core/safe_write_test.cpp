#include "core/safe_write.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>

#include "support/fake_services.h"

namespace kvl {
namespace {

using test::MemoryFileSystem;
using test::SeededRandom;

const std::vector<std::uint8_t> kOld = {1, 2, 3};
const std::vector<std::uint8_t> kNew = {4, 5, 6, 7, 8};

TEST(SafeWrite, ReplacesTheTargetAndLeavesNothingElse) {
  MemoryFileSystem fs;
  SeededRandom random;
  fs.files["t"] = kOld;
  ASSERT_EQ(WriteFileSafely(fs, random, "t", kNew), 0);
  EXPECT_EQ(fs.files.size(), 1u);
  EXPECT_EQ(fs.files["t"], kNew);
  // A target that does not exist yet is created.
  ASSERT_EQ(WriteFileSafely(fs, random, "u", kNew), 0);
  EXPECT_EQ(fs.files["u"], kNew);
}

TEST(SafeWrite, AnyFailedStepKeepsTheOldFile) {
  struct Case {
    const char* step;
    test::Faults faults;
  };
  const Case cases[] = {
      {"create", {.createFails = true}},       {"write at 0", {.writeFailsAtByte = 0}},
      {"write at 4", {.writeFailsAtByte = 4}}, {"flush", {.flushFails = true}},
      {"close", {.closeFails = true}},         {"replace", {.replaceFails = true}},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    SeededRandom random;
    fs.files["t"] = kOld;
    fs.faults = c.faults;
    EXPECT_EQ(WriteFileSafely(fs, random, "t", kNew), test::kFaultError) << c.step;
    EXPECT_EQ(fs.files.size(), 1u) << c.step;
    EXPECT_EQ(fs.files["t"], kOld) << c.step;
  }
}

TEST(SafeWrite, ALeftoverTemporaryFileIsStepPastAndKept) {
  MemoryFileSystem fs;
  SeededRandom probe(3);
  std::vector<std::uint8_t> bytes(4);
  probe.Fill(bytes.data(), 4);
  char name[16];
  std::snprintf(name, sizeof name, "t.~%02x%02x%02x%02x", bytes[0], bytes[1], bytes[2], bytes[3]);
  fs.files[name] = kOld;  // the name the first attempt will pick
  SeededRandom random(3);
  ASSERT_EQ(WriteFileSafely(fs, random, "t", kNew), 0);
  EXPECT_EQ(fs.files["t"], kNew);
  EXPECT_EQ(fs.files[name], kOld);
}

// "#" in a pattern stands for one hexadecimal digit.
bool Matches(const std::string& name, const std::string& pattern) {
  if (name.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool digit = std::isxdigit(static_cast<unsigned char>(name[i])) != 0;
    if (pattern[i] == '#' ? !digit : name[i] != pattern[i]) return false;
  }
  return true;
}

// The temporary name never makes a save fail whose target fits the system's limits.
TEST(SafeWrite, ATargetThatFitsTheLimitsIsSavedWithATemporaryNameThatFitsToo) {
  struct Case {
    const char* target;
    std::size_t maxPath;
    std::size_t maxName;
    const char* temporary;
  };
  const Case cases[] = {
      {"d\\vault.kvl", SIZE_MAX, SIZE_MAX, "d\\vault.kvl.~########"},
      {"d\\vault.kvl", 21, 19, "d\\vault.kvl.~########"},  // just room for it
      {"d\\vault.kvl", SIZE_MAX, 12, "d\\~########"},      // a long name
      {"d\\vault.kvl", 11, SIZE_MAX, "d\\~########"},      // a path at the limit
      {"d/e/vault.kvl", 13, SIZE_MAX, "d/e/~########"},
      {"d\\abcd", 6, SIZE_MAX, "d\\~###"},
      {"d\\z", 3, SIZE_MAX, "d\\#"},
      {"vault.kvl", SIZE_MAX, 9, "~########"},
  };
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    SeededRandom random;
    fs.maxPath = c.maxPath;
    fs.maxName = c.maxName;
    fs.files[c.target] = kOld;
    ASSERT_EQ(WriteFileSafely(fs, random, c.target, kNew), 0) << c.target;
    EXPECT_EQ(fs.files.size(), 1u) << c.target;
    EXPECT_EQ(fs.files[c.target], kNew) << c.target;
    ASSERT_EQ(fs.created.size(), 1u) << c.target;
    EXPECT_TRUE(Matches(fs.created[0], c.temporary)) << c.target << ": " << fs.created[0];
  }
}

TEST(SafeWrite, RandomSourceFailure) {
  MemoryFileSystem fs;
  SeededRandom random;
  random.failing = true;
  fs.files["t"] = kOld;
  EXPECT_EQ(WriteFileSafely(fs, random, "t", kNew), RandomFailureError());
  EXPECT_EQ(fs.files.size(), 1u);
}

}  // namespace
}  // namespace kvl
