// The save that replaces a document only while it is still the file its writer read: the stamp,
// the comparison under the lock, the lock kept for a merge, the document that did not exist, and
// saves through links.
#include "core/checked_save.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_stamp.h"
#include "core/pass_list.h"
#include "core/safe_write.h"
#include "support/fake_services.h"

namespace kvl {
namespace {

using test::MemoryFileSystem;
using test::SeededRandom;

using Bytes = std::vector<std::uint8_t>;

const std::string kDoc = "vault.kvl";
const Bytes kRead = {1, 2, 3, 4};
const Bytes kOurs = {5, 6, 7, 8, 9};
const Bytes kTheirs = {10, 11, 12, 13, 14, 15};

FileStamp StampNow(MemoryFileSystem& fs, const std::string& path) {
  Bytes bytes;
  FileStamp stamp;
  EXPECT_EQ(ReadStamped(fs, path, bytes, stamp), 0) << path;
  return stamp;
}

// Only the document and what the test put there: no temporary file is left.
std::vector<std::string> Names(const MemoryFileSystem& fs) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : fs.files) names.push_back(name);
  return names;
}

class CheckedSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs = MemoryFileSystem{};
    fs.files[kDoc] = kRead;
    read = StampNow(fs, kDoc);
  }

  MemoryFileSystem fs;
  SeededRandom random;
  FileStamp read;
};

TEST_F(CheckedSaveTest, AnUnchangedFileIsReplacedAndTheNewStampIsTheNextExpectedOne) {
  CheckedSave saver(fs, random, kDoc);
  SaveCheck check;
  ASSERT_EQ(saver.Write(read, kOurs, check), 0);
  EXPECT_FALSE(check.changed);
  EXPECT_EQ(fs.files[kDoc], kOurs);
  EXPECT_EQ(check.stamp, StampNow(fs, kDoc));
  EXPECT_TRUE(fs.locked.empty());
  ASSERT_EQ(saver.Write(check.stamp, kTheirs, check), 0);
  EXPECT_FALSE(check.changed);
  EXPECT_EQ(fs.files[kDoc], kTheirs);
  EXPECT_EQ(Names(fs), std::vector<std::string>{kDoc});
}

// Whatever another writer did to the file, the save writes nothing, hands over the file as it is
// now and keeps the lock for the merge.
TEST_F(CheckedSaveTest, AFileChangedInAnyWayIsLeftAsItIsAndHandedOver) {
  struct Case {
    const char* what;
    void (*change)(MemoryFileSystem&);
  };
  const Case cases[] = {
      {"replaced",
       [](MemoryFileSystem& files) {
         files.files[kDoc] = kTheirs;
         ++files.times[kDoc];
       }},
      {"rewritten to the same size within one tick",
       [](MemoryFileSystem& files) {
         files.files[kDoc] = {4, 3, 2, 1};
       }},
      {"touched", [](MemoryFileSystem& files) { ++files.times[kDoc]; }},
      {"cut", [](MemoryFileSystem& files) { files.files[kDoc].pop_back(); }},
  };
  for (const Case& c : cases) {
    SetUp();
    c.change(fs);
    const Bytes theirs = fs.files[kDoc];
    CheckedSave saver(fs, random, kDoc);
    SaveCheck check;
    ASSERT_EQ(saver.Write(read, kOurs, check), 0) << c.what;
    EXPECT_TRUE(check.changed) << c.what;
    EXPECT_EQ(fs.files[kDoc], theirs) << c.what;
    EXPECT_EQ(check.current, theirs) << c.what;
    EXPECT_EQ(check.stamp, StampNow(fs, kDoc)) << c.what;
    EXPECT_EQ(Names(fs), std::vector<std::string>{kDoc}) << c.what;
    EXPECT_EQ(fs.locked.count(kDoc), 1u) << c.what;
  }
}

TEST_F(CheckedSaveTest, TheLockKeptAfterAChangeHoldsOffOtherSaversUntilTheMergedSave) {
  fs.files[kDoc] = kTheirs;
  CheckedSave saver(fs, random, kDoc);
  SaveCheck check;
  ASSERT_EQ(saver.Write(read, kOurs, check), 0);
  ASSERT_TRUE(check.changed);

  CheckedSave other(fs, random, kDoc);
  SaveCheck otherCheck;
  EXPECT_EQ(other.Write(check.stamp, {42}, otherCheck), LockTimeoutError());
  EXPECT_EQ(fs.files[kDoc], kTheirs);

  const FileStamp theirs = check.stamp;
  ASSERT_EQ(saver.Write(theirs, kOurs, check), 0);
  EXPECT_FALSE(check.changed);
  EXPECT_EQ(fs.files[kDoc], kOurs);
  EXPECT_TRUE(fs.locked.empty());

  // The other saver now finds the merged file, not the one it expected.
  ASSERT_EQ(other.Write(theirs, {42}, otherCheck), 0);
  EXPECT_TRUE(otherCheck.changed);
  EXPECT_EQ(otherCheck.current, kOurs);
  other.Release();
  EXPECT_TRUE(fs.locked.empty());
}

TEST_F(CheckedSaveTest, ADocumentThatDidNotExistIsSavedOnlyWhileNoFileIsThere) {
  const FileStamp none;
  CheckedSave saver(fs, random, "new.kvl");
  SaveCheck check;
  ASSERT_EQ(saver.Write(none, kOurs, check), 0);
  EXPECT_FALSE(check.changed);
  EXPECT_EQ(fs.files["new.kvl"], kOurs);
  EXPECT_EQ(check.stamp, StampNow(fs, "new.kvl"));

  // Another writer makes the file between the look and the move: its file stays, and is handed
  // over as a changed one is.
  fs.beforeMove = [this] {
    if (!fs.files.count("late.kvl")) fs.files["late.kvl"] = kTheirs;
  };
  CheckedSave late(fs, random, "late.kvl");
  ASSERT_EQ(late.Write(none, kOurs, check), 0);
  EXPECT_TRUE(check.changed);
  EXPECT_EQ(check.current, kTheirs);
  EXPECT_EQ(fs.files["late.kvl"], kTheirs);
  fs.beforeMove = nullptr;
  ASSERT_EQ(late.Write(check.stamp, kOurs, check), 0);
  EXPECT_EQ(fs.files["late.kvl"], kOurs);

  // A document removed since it was read is changed too: there is nothing to merge.
  fs.Remove(kDoc);
  CheckedSave gone(fs, random, kDoc);
  ASSERT_EQ(gone.Write(read, kOurs, check), 0);
  EXPECT_TRUE(check.changed);
  EXPECT_FALSE(check.stamp.exists);
  EXPECT_TRUE(check.current.empty());
  EXPECT_EQ(fs.files.count(kDoc), 0u);
}

TEST_F(CheckedSaveTest, AFailedStepLeavesTheFileAndNoLockBehind) {
  struct Case {
    const char* step;
    test::Faults faults;
    bool heldElsewhere;
  };
  const Case cases[] = {
      {"create", {.createFails = true}, false},   {"write", {.writeFailsAtByte = 2}, false},
      {"flush", {.flushFails = true}, false},     {"close", {.closeFails = true}, false},
      {"stat", {.statFails = true}, false},       {"read", {.readFails = true}, false},
      {"replace", {.replaceFails = true}, false}, {"lock", {}, true},
  };
  for (const Case& c : cases) {
    SetUp();
    fs.faults = c.faults;
    if (c.heldElsewhere) fs.locked.insert(kDoc);
    CheckedSave saver(fs, random, kDoc);
    SaveCheck check;
    const int rc = saver.Write(read, kOurs, check);
    EXPECT_EQ(rc, c.heldElsewhere ? LockTimeoutError() : test::kFaultError) << c.step;
    EXPECT_EQ(fs.files[kDoc], kRead) << c.step;
    EXPECT_EQ(Names(fs), std::vector<std::string>{kDoc}) << c.step;
    EXPECT_EQ(fs.locked.size(), c.heldElsewhere ? 1u : 0u) << c.step;
  }
}

// Where the lock is let go before the move, a busy move means another saver may have come in:
// the file is compared again, never moved over blindly.
TEST_F(CheckedSaveTest, ABusyMoveComparesTheFileAgain) {
  fs.busyMoves = 1;
  CheckedSave saver(fs, random, kDoc);
  SaveCheck check;
  ASSERT_EQ(saver.Write(read, kOurs, check), 0);
  EXPECT_FALSE(check.changed);
  EXPECT_EQ(fs.files[kDoc], kOurs);

  // Another saver's file came in meanwhile: it is handed over, not replaced.
  SetUp();
  fs.busyMoves = 1;
  fs.beforeLock = [this] {
    if (fs.busyMoves == 0 && fs.files[kDoc] == kRead) fs.files[kDoc] = kTheirs;
  };
  ASSERT_EQ(saver.Write(read, kOurs, check), 0);
  EXPECT_TRUE(check.changed);
  EXPECT_EQ(fs.files[kDoc], kTheirs);
  saver.Release();

  // A file busy for good ends as a lock that never comes free.
  SetUp();
  fs.busyMoves = 1000;
  EXPECT_EQ(saver.Write(read, kOurs, check), LockTimeoutError());
  EXPECT_EQ(fs.files[kDoc], kRead);
  EXPECT_EQ(Names(fs), std::vector<std::string>{kDoc});
}

// A save writes the file a link names, with its temporary file beside that file; the links stay.
TEST(SaveThroughLinks, ReplacesTheFileALinkNamesAndKeepsTheLink) {
  for (const bool checked : {false, true}) {
    MemoryFileSystem fs;
    SeededRandom random;
    fs.files["real/vault.kvl"] = kRead;
    fs.links["vault.kvl"] = "store/vault.kvl";
    fs.links["store/vault.kvl"] = "real/vault.kvl";
    const FileStamp read = StampNow(fs, "vault.kvl");
    if (checked) {
      CheckedSave saver(fs, random, "vault.kvl");
      SaveCheck check;
      ASSERT_EQ(saver.Write(read, kOurs, check), 0);
      EXPECT_FALSE(check.changed);
    } else {
      ASSERT_EQ(WriteFileSafely(fs, random, "vault.kvl", kOurs), 0);
    }
    EXPECT_EQ(fs.files["real/vault.kvl"], kOurs) << checked;
    EXPECT_EQ(fs.links.size(), 2u) << checked;
    EXPECT_EQ(Names(fs), std::vector<std::string>{"real/vault.kvl"}) << checked;
    ASSERT_EQ(fs.created.size(), 1u);
    EXPECT_TRUE(fs.created[0].starts_with("real/vault.kvl.~")) << fs.created[0];
  }
}

// The stamp an open takes is the one a save of the unchanged file expects.
TEST(OpenStamp, IsTheStampOfTheFileRead) {
  MemoryFileSystem fs;
  SeededRandom random;
  TPassList list;
  list.UserName = "u";
  list.MasterPassword = "secret";
  ASSERT_EQ(list.SaveFile(kDoc, fs, random), 0);
  TPassList opened;
  opened.MasterPassword = "secret";
  FileStamp stamp;
  ASSERT_EQ(opened.OpenFile(kDoc, fs, stamp), kOpenOk);
  EXPECT_EQ(stamp, StampNow(fs, kDoc));
  EXPECT_EQ(opened.OpenFile("none.kvl", fs, stamp), kOpenMissing);
  EXPECT_FALSE(stamp.exists);

  CheckedSave saver(fs, random, kDoc);
  SaveCheck check;
  ASSERT_EQ(saver.WriteDocument(StampNow(fs, kDoc), opened.Header(), opened.MasterPassword,
                                TPassList::Items(opened), check),
            0);
  EXPECT_FALSE(check.changed);
  EXPECT_EQ(saver.WriteDocument(check.stamp, opened.Header(), "x", TPassList::Items(opened), check),
            PasswordRejectedError());
}

}  // namespace
}  // namespace kvl
