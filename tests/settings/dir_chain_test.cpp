/*
 * Tests CreateDirChain against an in-memory file system. FakeDirs answers existence from its set,
 * refuses the paths listed in refused, and records each created path in order. This shows missing
 * parents are made before their children and every bad input ends with a result code.
 */
#include "settings/dir_chain.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace kvl {
namespace {

class FakeDirs final : public DirectoryOps {
 public:
  std::set<std::string> existing;
  std::set<std::string> refused;
  std::vector<std::string> created;
  bool DirectoryExists(const std::string& path) override { return existing.count(path) != 0; }
  bool CreateDirectory(const std::string& path) override {
    if (refused.count(path)) return false;
    existing.insert(path);
    created.push_back(path);
    return true;
  }
};

TEST(CreateDirChain, CreatesMissingParentsFirst) {
  FakeDirs dirs;
  dirs.existing = {"C:\\", "C:\\A"};
  EXPECT_EQ(CreateDirChain("C:\\A\\B\\C", dirs), kDirCreated);
  EXPECT_EQ(dirs.created, (std::vector<std::string>{"C:\\A\\B", "C:\\A\\B\\C"}));
}

TEST(CreateDirChain, EndsForEveryInput) {
  struct Case {
    const char* path;
    int result;
  };
  // A path on an absent drive gives kDirMissingDrive with nothing created. A refused parent, a
  // relative or UNC path, an empty path and bare roots all give kDirFailed.
  const Case cases[] = {
      {"Q:\\A", kDirMissingDrive},
      {"Q:\\A\\B", kDirMissingDrive},
      {"C:\\refused\\B", kDirFailed},
      {"relative\\dir", kDirFailed},
      {"\\\\server\\share\\d", kDirFailed},
      {"", kDirFailed},
      {"C:\\", kDirFailed},
      {"\\", kDirFailed},
  };
  for (const Case& c : cases) {
    FakeDirs dirs;
    dirs.existing = {"C:\\"};
    dirs.refused = {"C:\\refused"};
    EXPECT_EQ(CreateDirChain(c.path, dirs), c.result) << c.path;
    if (c.result == kDirMissingDrive) {
      EXPECT_TRUE(dirs.created.empty()) << c.path;
    }
  }
}

}  // namespace
}  // namespace kvl
