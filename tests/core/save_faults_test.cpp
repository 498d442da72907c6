// Saves that fail at any step: the document on disk stays the old one byte for byte, no
// temporary file is left behind, and the list in memory is not touched. Every case runs over
// classic and over strong documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/pass_list.h"
#include "core/services.h"
#include "support/fake_services.h"
#include "support/items.h"

namespace kvl {
namespace {

using test::ItemsOf;

using test::Faults;
using test::MemoryFileSystem;
using test::SeededRandom;

const std::string kTarget = "vault.kvl";

TPassItem Item(const std::string& title, const std::string& password, int day) {
  TPassItem item;
  item.Title = title;
  item.User = "user of " + title;
  item.Password = password;
  item.Comment = std::string(static_cast<std::size_t>(day * 3), '#');
  item.Modified = EncodeDate(2024, 1, day);
  return item;
}

struct ListState {
  std::string user;
  std::string hint;
  std::string password;
  bool needCheck = false;
  std::vector<TPassItem> items;
  bool operator==(const ListState&) const = default;
};

ListState StateOf(const TPassList& list) {
  return {list.UserName, list.PassHint, list.MasterPassword, list.NeedCheck, ItemsOf(list)};
}

std::string FormatName(DocumentFormat format) {
  return format == DocumentFormat::kStrong ? "Strong" : "Classic";
}

// Document A is on disk; document B (other items, other password) is about to replace it. Both
// are in the format of the parameter (strong ones with cheap costs: the derivation is not what
// these cases are about).
class SaveFaults : public ::testing::TestWithParam<DocumentFormat> {
 protected:
  void SetUp() override {
    for (TPassList* list : {&a_, &b_}) {
      list->Format = GetParam();
      list->StrongCosts = {1, 8, 1};
    }
    a_.MasterPassword = "first password";
    a_.UserName = "Ada";
    a_.AddItem(Item("Alpha", "a1", 1));
    a_.AddItem(Item("Beta", "b2", 2));
    MemoryFileSystem fs;
    SeededRandom random(1);
    ASSERT_EQ(a_.SaveFile(kTarget, fs, random), 0);
    aBytes_ = fs.files[kTarget];

    b_.MasterPassword = "second password";
    b_.UserName = "Ada Writer";
    b_.PassHint = "new hint";
    for (int day = 1; day <= 6; ++day) b_.AddItem(Item("Item " + std::to_string(day), "p", day));
    b_.GetSafeStatus(1)->MarkCount = 3;
    bBefore_ = StateOf(b_);
  }

  // The file system with A at the target, or with no file when fresh.
  MemoryFileSystem Disk(bool fresh) const {
    MemoryFileSystem fs;
    if (!fresh) fs.files[kTarget] = aBytes_;
    return fs;
  }

  // After a failed save: the target is what it was, nothing else exists, B is untouched.
  void ExpectNothingChanged(MemoryFileSystem& fs, bool fresh, const std::string& what) {
    if (fresh) {
      EXPECT_TRUE(fs.files.empty()) << what;
    } else {
      EXPECT_EQ(fs.files.size(), 1u) << what << ": a temporary file remains";
      EXPECT_EQ(fs.files[kTarget], aBytes_) << what;
    }
    EXPECT_EQ(StateOf(b_), bBefore_) << what;
    EXPECT_EQ(b_.GetSafeStatus(1)->MarkCount, 3) << what;
  }

  // The target opens as B with B's password.
  void ExpectOpensAsB(MemoryFileSystem& fs, const std::string& what) {
    EXPECT_EQ(fs.files.size(), 1u) << what;
    TPassList opened;
    opened.MasterPassword = b_.MasterPassword;
    ASSERT_EQ(opened.OpenFile(kTarget, fs), kOpenOk) << what;
    EXPECT_EQ(StateOf(opened), bBefore_) << what;
    EXPECT_EQ(opened.Format, GetParam()) << what;
  }

  TPassList a_;
  TPassList b_;
  std::vector<std::uint8_t> aBytes_;
  ListState bBefore_;
};

TEST_P(SaveFaults, WithoutAFaultTheTargetOpensAsTheNewDocument) {
  for (bool fresh : {false, true}) {
    MemoryFileSystem fs = Disk(fresh);
    SeededRandom random(2);
    ASSERT_EQ(b_.SaveFile(kTarget, fs, random), 0);
    ExpectOpensAsB(fs, fresh ? "new file" : "over A");
  }
}

TEST_P(SaveFaults, AWriteFailureAtAnyByteKeepsTheOldDocument) {
  MemoryFileSystem probe;
  SeededRandom probeRandom(3);
  ASSERT_EQ(b_.SaveFile(kTarget, probe, probeRandom), 0);
  const long long size = static_cast<long long>(probe.files[kTarget].size());

  for (bool fresh : {false, true}) {
    // At `size` every byte has been written, so that save succeeds.
    for (long long at = 0; at <= size; ++at) {
      const std::string what =
          std::string(fresh ? "new file" : "over A") + ", write fails at " + std::to_string(at);
      MemoryFileSystem fs = Disk(fresh);
      fs.faults.writeFailsAtByte = at;
      SeededRandom random(3);
      const int rc = b_.SaveFile(kTarget, fs, random);
      if (at == size) {
        EXPECT_EQ(rc, 0) << what;
        ExpectOpensAsB(fs, what);
        continue;
      }
      EXPECT_EQ(rc, test::kFaultError) << what;
      ExpectNothingChanged(fs, fresh, what);
      // Nothing of the failed save stands in the way of the next one.
      fs.faults = {};
      ASSERT_EQ(b_.SaveFile(kTarget, fs, random), 0) << what;
      ExpectOpensAsB(fs, what + ", saved again");
    }
  }
}

TEST_P(SaveFaults, AFailedStepKeepsTheOldDocument) {
  struct Case {
    const char* step;
    Faults faults;
  };
  const Case cases[] = {
      {"create", {.createFails = true}},
      {"flush", {.flushFails = true}},
      {"close", {.closeFails = true}},
      {"replace", {.replaceFails = true}},
      {"flush and close", {.flushFails = true, .closeFails = true}},
  };
  for (bool fresh : {false, true}) {
    for (const Case& c : cases) {
      const std::string what = std::string(fresh ? "new file, " : "over A, ") + c.step;
      MemoryFileSystem fs = Disk(fresh);
      fs.faults = c.faults;
      SeededRandom random(4);
      EXPECT_EQ(b_.SaveFile(kTarget, fs, random), test::kFaultError) << what;
      ExpectNothingChanged(fs, fresh, what);
    }
  }
}

// A random source that breaks for good at its n-th fill.
class BreakingRandom final : public RandomSource {
 public:
  explicit BreakingRandom(int breakAt) : breakAt_(breakAt) {}
  int calls = 0;
  bool Fill(std::uint8_t* data, std::size_t size) override {
    if (++calls >= breakAt_) return false;
    return inner_.Fill(data, size);
  }

 private:
  SeededRandom inner_{5};
  int breakAt_;
};

// The save needs random bytes for the document and for the temporary file's name; a failure
// at either keeps the old document.
TEST_P(SaveFaults, ARandomSourceFailureKeepsTheOldDocument) {
  for (bool fresh : {false, true}) {
    int breakAt = 1;
    for (;; ++breakAt) {
      const std::string what = std::string(fresh ? "new file" : "over A") +
                               ", random source breaks at fill " + std::to_string(breakAt);
      MemoryFileSystem fs = Disk(fresh);
      BreakingRandom random(breakAt);
      const int rc = b_.SaveFile(kTarget, fs, random);
      if (random.calls < breakAt) {
        EXPECT_EQ(rc, 0) << what;
        ExpectOpensAsB(fs, what);
        break;
      }
      EXPECT_EQ(rc, RandomFailureError()) << what;
      ExpectNothingChanged(fs, fresh, what);
    }
    EXPECT_GE(breakAt, 3) << "both the document and the file name draw random bytes";
  }
}

// On the real file system: a document whose path fits the system's limits is saved, over a file
// or fresh, however little room its folder leaves for the temporary file's name.
TEST_P(SaveFaults, ATargetAtTheSystemsLimitsIsSaved) {
  namespace fs = std::filesystem;
#ifdef _WIN32
  constexpr std::size_t kMaxPath = 259;  // MAX_PATH less the terminating zero
#else
  constexpr std::size_t kMaxPath = PATH_MAX - 1;
#endif
  constexpr std::size_t kMaxName = 255;
  // A folder per format: the two cases may run at once.
  const fs::path folder = fs::temp_directory_path() / ("kvl-limits-" + FormatName(GetParam()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::string base = folder.string() + static_cast<char>(fs::path::preferred_separator);
  ASSERT_LT(base.size() + 5, kMaxPath) << base;
  const std::size_t room = std::min(kMaxName, kMaxPath - base.size());
  const std::string target = base + std::string(room - 4, 'n') + ".kvl";
  for (const char* what : {"fresh", "over a file"}) {
    ASSERT_EQ(b_.SaveFile(target), 0) << what;
    TPassList opened;
    opened.MasterPassword = b_.MasterPassword;
    ASSERT_EQ(opened.OpenFile(target), kOpenOk) << what;
    EXPECT_EQ(StateOf(opened), bBefore_) << what;
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << what;
  }
  fs::remove_all(folder);
}

INSTANTIATE_TEST_SUITE_P(Formats, SaveFaults,
                         ::testing::Values(DocumentFormat::kClassic, DocumentFormat::kStrong),
                         [](const auto& param) { return FormatName(param.param); });

}  // namespace
}  // namespace kvl
