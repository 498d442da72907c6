#include "lifecycle/conflict_copies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "lifecycle/backup_rules.h"

namespace kvl {
namespace {

bool IsCopy(const std::string& document, const std::string& name) {
  return !FindConflictCopies(document, {name}).empty();
}

TEST(FindConflictCopies, TellsEachServicesCopiesFromLookAlikes) {
  struct Case {
    const char* name;
    bool copy;
    const char* document = "Bank.kvl";
  };
  const Case cases[] = {
      // Syncthing
      {"Bank.sync-conflict-20261216-101500-ABCDEF7.kvl", true},
      {"Bank.sync-conflict-20261216-101500-7777777.kvl", true},
      {"BANK.SYNC-CONFLICT-20261216-101500-ABCDEF7.KVL", true},
      {"bank.sync-conflict-20261216-101500-ABCDEF7.Kvl", true},
      {"Bank.sync-conflict-20261216-101500-ABCDEF.kvl", false},
      {"Bank.sync-conflict-20261216-1015-ABCDEF7.kvl", false},
      {"Bank.sync-conflict-2026121x-101500-ABCDEF7.kvl", false},
      {"Bank.sync-conflict-20261216-101500-ABCDEF7.kvl.tmp", false},
      {"Bank-old.sync-conflict-20261216-101500-ABCDEF7.kvl", false},
      {"Bank.kvl.sync-conflict-20261216-101500-ABCDEF7", false},
      // Dropbox
      {"Bank (Anna's conflicted copy 2026-12-16).kvl", true},
      {"Bank (DESKTOP-UMS014A's conflicted copy 2026-12-16).kvl", true},
      {"Bank (Anna's conflicted copy 2026-12-16) (1).kvl", true},
      {"Bank (Anna's conflicted copy 2026-12-16 (1)).kvl", true},
      {"Bank (Anna (work)'s conflicted copy 2026-12-16).kvl", true},
      {"Bank (Anna's conflicted copy 2026-12-16) (Anna's conflicted copy 2026-12-17).kvl", true},
      {"bank (anna's CONFLICTED COPY 2026-12-16).KVL", true},
      {"Bank (Anna's conflicted copy 2026-12-16.kvl", false},
      {"Bank (Anna's conflicted copy 2026-12-16) old.kvl", false},
      {"Bank (Anna's conflicted copy 2026-12-16) (1a).kvl", false},
      {"Bank (1) (Anna's conflicted copy 2026-12-16).kvl", false},
      {"Bank (Case Conflict).kvl", false},
      {"Bankx (Anna's conflicted copy 2026-12-16).kvl", false},
      // Nextcloud and ownCloud
      {"Bank (conflicted copy 2026-12-16 101500).kvl", true},
      {"Bank (conflicted copy anna 2026-12-16 101500).kvl", true},
      {"Bank (conflicted copy 2026-12-16 101500) (1).kvl", true},
      {"Bank_conflict-20261216-101500.kvl", true},
      {"Bank_conflict-anna-20261216-101500.kvl", true},
      {"Bank(conflicted copy 2026-12-16 101500).kvl", false},
      {"Bank_conflict-notes.kvl", false},
      {"Bank_conflict-anna20261216-101500.kvl", false},
      // OneDrive
      {"Bank-LAPTOP.kvl", true},
      {"bank-LAPTOP.KVL", true},
      {"Bank-DESKTOP-4F2K9QJ.kvl", true},
      {"Bank-PC-2.kvl", true},
      {"Bank-DESKTOP-4F2K9QJ-2.kvl", true},
      {"Bank-ABCDEFGHIJKLMNO.kvl", true},
      {"Bank-ABCDEFGHIJKLMNOP.kvl", false},
      {"Bank-ABCDEFGHIJKLMNOP-2.kvl", false},
      {"Bank-old.kvl", false},
      {"Bank-Anna.kvl", false},
      {"Bank-2.kvl", false},
      {"Bank-2026.kvl", false},
      {"Bank--PC.kvl", false},
      {"Bank-PC-.kvl", false},
      {"Bank-.kvl", false},
      {"Bank-PC_1.kvl", false},
      {"Bank-PC.kvl.tmp", false},
      // the document itself, its temporary files, other documents and other files
      {"Bank.kvl", false},
      {"BANK.KVL", false},
      {"Bank.kvl.tmp", false},
      {"Bank.kvl.~1a2b3c4d", false},
      {"~1a2b3c4d", false},
      {"Bank (1).kvl", false},
      {"Bank copy.kvl", false},
      {"Other.kvl", false},
      {"Bank.txt", false},
      {"Bank (conflicted copy 2026-12-16 101500).txt", false},
      {"Bank.sync-conflict-20261216-101500-ABCDEF7.txt", false},
      // a document whose name has dots of its own, or none at all
      {"My.Bank.sync-conflict-20261216-101500-ABCDEF7.kvl", true, "My.Bank.kvl"},
      {"My.Bank (conflicted copy 2026-12-16 101500).kvl", true, "My.Bank.kvl"},
      {"My.sync-conflict-20261216-101500-ABCDEF7.Bank.kvl", false, "My.Bank.kvl"},
      {"My (conflicted copy 2026-12-16 101500).Bank.kvl", false, "My.Bank.kvl"},
      {"Bank.sync-conflict-20261216-101500-ABCDEF7", true, "Bank"},
      {"Bank (conflicted copy 2026-12-16 101500)", true, "Bank"},
      {"Bank.sync-conflict-20261216-101500-ABCDEF7.kvl", false, "Bank"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsCopy(c.document, c.name), c.copy) << c.name << " beside " << c.document;
  }
}

// Backups written beside the document by a pattern of the user's, with the date in the name.
TEST(FindConflictCopies, BackupsAreNeverCopies) {
  const std::string date = BackupDateText(2026, 12, 16);
  for (const char* pattern : {"^f.kvl", "^f-^d.kvl", "^f ^d.kvl", "^f (^d).kvl", "^f_^d.kvl",
                              "^f.^d.kvl", "^d-^f.kvl", "^f-backup.kvl", "^f-^d-1.kvl"}) {
    const std::string backup = ExpandBackupPattern(pattern, "Bank", date).value();
    EXPECT_FALSE(IsCopy("Bank.kvl", backup)) << backup;
  }
}

TEST(FindConflictCopies, ListsCopiesInNameOrderOldestSyncthingCopyFirst) {
  const std::vector<std::string> folder = {
      "Bank.sync-conflict-20261216-101500-ABCDEF7.kvl",
      "Other.kvl",
      "bank.sync-conflict-20261215-235959-ABCDEF7.kvl",
      "Bank-LAPTOP.kvl",
      "Bank.kvl",
      "Bank (conflicted copy 2026-12-16 101500).kvl",
      "BANK.sync-conflict-20261216-090000-ABCDEF7.kvl",
  };
  const std::vector<std::string> expected = {
      "Bank (conflicted copy 2026-12-16 101500).kvl",
      "Bank-LAPTOP.kvl",
      "bank.sync-conflict-20261215-235959-ABCDEF7.kvl",
      "BANK.sync-conflict-20261216-090000-ABCDEF7.kvl",
      "Bank.sync-conflict-20261216-101500-ABCDEF7.kvl",
  };
  EXPECT_EQ(FindConflictCopies("Bank.kvl", folder), expected);
  std::vector<std::string> reversed(folder.rbegin(), folder.rend());
  EXPECT_EQ(FindConflictCopies("Bank.kvl", reversed), expected);
}

TEST(ConflictCopiesBeside, ListsTheDocumentsFolder) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() /
      ("kvl-conflict-copies-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (const char* name : {"Bank.kvl", "Bank.sync-conflict-20261216-101500-ABCDEF7.kvl",
                           "Bank (Anna's conflicted copy 2026-12-16).kvl", "Other.kvl"}) {
    std::ofstream(folder / name) << "x";
  }
  // Folders are never copies, whatever their names: the default backup pattern's dated folder
  // holds a file of the document's own name.
  fs::create_directories(folder / "Bank-LAPTOP.kvl");
  fs::create_directories(folder / "2026-12-16");
  std::ofstream(folder / "2026-12-16" / "Bank.kvl") << "x";

  const std::string document = (folder / "Bank.kvl").string();
  const std::vector<std::string> expected = {
      (folder / "Bank (Anna's conflicted copy 2026-12-16).kvl").string(),
      (folder / "Bank.sync-conflict-20261216-101500-ABCDEF7.kvl").string(),
  };
  EXPECT_EQ(ConflictCopiesBeside(document), expected);
  // The document need not exist for its copies to be found; a folder that does not, has none.
  fs::remove(folder / "Bank.kvl");
  EXPECT_EQ(ConflictCopiesBeside(document), expected);
  EXPECT_TRUE(ConflictCopiesBeside((folder / "missing" / "Bank.kvl").string()).empty());
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kvl
