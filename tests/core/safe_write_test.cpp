#include "core/safe_write.h"

#include <gtest/gtest.h>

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
      {"create", {.createFails = true}},   {"write at 0", {.writeFailsAtByte = 0}},
      {"write at 4", {.writeFailsAtByte = 4}}, {"flush", {.flushFails = true}},
      {"close", {.closeFails = true}},     {"replace", {.replaceFails = true}},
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
