#include "lifecycle/backup_copies.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/pass_list.h"
#include "support/fake_services.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

TEST(MatchesBackupName, TellsThePatternsNamesFromOthers) {
  struct Case {
    const char* pattern;
    const char* relativePath;
    bool matches;
    const char* baseName = "Bank";
  };
  const Case cases[] = {
      // the default pattern, any day
      {"^d\\^f.kvl", "2005-03-07\\Bank.kvl", true},
      {"^d\\^f.kvl", "2026-12-16\\Bank.kvl", true},
      {"^d\\^f.kvl", "2026-12-16\\BANK.KVL", true},
      {"^d\\^f.kvl", "2005-03-07\\My.Bank.kvl", true, "My.Bank"},
      {"^d\\^f.kvl", "2005-03-07\\Other.kvl", false},
      {"^d\\^f.kvl", "2005-03-07\\Banking.kvl", false},
      {"^d\\^f.kvl", "2005-03-07\\Ban.kvl", false},
      {"^d\\^f.kvl", "2005-03-07\\Bank.kvl.tmp", false},
      {"^d\\^f.kvl", "2005-03-07\\Bank", false},
      {"^d\\^f.kvl", "Bank.kvl", false},
      {"^d\\^f.kvl", "2005-03-07\\old\\Bank.kvl", false},
      {"^d\\^f.kvl", "x\\2005-03-07\\Bank.kvl", false},
      {"^d\\^f.kvl", "2005-03-07/Bank.kvl", false},
      // dates of another shape than BackupDateText's
      {"^d\\^f.kvl", "2005-3-7\\Bank.kvl", false},
      {"^d\\^f.kvl", "05-03-07\\Bank.kvl", false},
      {"^d\\^f.kvl", "12005-03-07\\Bank.kvl", false},
      {"^d\\^f.kvl", "20050307\\Bank.kvl", false},
      {"^d\\^f.kvl", "2005_03_07\\Bank.kvl", false},
      {"^d\\^f.kvl", "2005-03-0x\\Bank.kvl", false},
      {"^d\\^f.kvl", "2005-03-07 \\Bank.kvl", false},
      // ^D, ^F and ^^; literal text compares without case too
      {"^D\\^F.kvl", "2005-03-07\\bank.kvl", true},
      {"^f^^^d.kvl", "Bank^2005-03-07.kvl", true},
      {"^f^^^d.kvl", "Bank2005-03-07.kvl", false},
      {"Old\\^d\\^f.kvl", "OLD\\2005-03-07\\Bank.kvl", true},
      // no date, or the date in the file name, once or twice (the same day each time)
      {"^f.bak", "Bank.bak", true},
      {"^f.bak", "Bank.kvl", false},
      {"^f-^d.kvl", "Bank-2005-03-07.kvl", true},
      {"^f-^d.kvl", "Bank-.kvl", false},
      {"^f-^d.kvl", "Bank-2005-03-07-1.kvl", false},
      {"^d\\^f ^d.kvl", "2005-03-07\\Bank 2005-03-07.kvl", true},
      {"^d\\^f ^d.kvl", "2005-03-07\\Bank 2005-03-08.kvl", false},
      // a "\" first or doubled is dropped from the Windows path the backup went to
      {"\\^d\\\\^f.kvl", "2005-03-07\\Bank.kvl", true},
      // bad patterns name nothing
      {"^d\\^x.kvl", "2005-03-07\\^x.kvl", false},
      {"^d\\^f.kvl^", "2005-03-07\\Bank.kvl^", false},
      {"^d\\^f.kvl^", "2005-03-07\\Bank.kvl", false},
      {"^d^\\^f.kvl", "2005-03-07\\Bank.kvl", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesBackupName(c.pattern, c.baseName, c.relativePath), c.matches)
        << c.pattern << " for " << c.baseName << ": " << c.relativePath;
  }
}

class BackupCopies : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::remove_all(base_);
    fs::create_directories(base_);
    settings_.ProgramFolder = base_.string();
    settings_.BackPath1 = "Backups\\";
    settings_.BackPath2 = "Backups";  // the same folder again
    settings_.BackPath3 = "More\\Deep";
  }
  void TearDown() override { fs::remove_all(base_); }

  // The path below the program folder, as the finder spells it.
  fs::path Path(const std::string& relative) const {
    return base_ / fs::path(relative).make_preferred();
  }

  // A document of user written at the path below the program folder, its folders made.
  std::string Write(const std::string& relative, const char* user,
                    DocumentFormat format = DocumentFormat::kClassic) {
    const fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    TPassList list;
    list.UserName = user;
    list.MasterPassword = "secret";
    list.Format = format;
    list.StrongCosts = {1, 8, 1};
    EXPECT_EQ(list.SaveFile(path.string(), SystemFileSystem(), random_), 0) << relative;
    return path.string();
  }

  std::string WriteText(const std::string& relative, const std::string& text) {
    const fs::path path = Path(relative);
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  const fs::path base_ =
      fs::temp_directory_path() /
      ("kvl-backup-copies-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  Settings settings_;
  test::SeededRandom random_;
};

TEST_F(BackupCopies, FindsTheCopiesInEachFolderThenKeepsTheClassicOnesOfTheUser) {
  const std::string document = Write("Docs/Bank.kvl", "Anna");
  const std::string classic = Write("Backups/2005-03-07/Bank.kvl", "Anna");
  const std::string strong = Write("Backups/2026-12-16/BANK.kvl", "Anna", DocumentFormat::kStrong);
  const std::string otherUser = Write("Backups/2026-12-17/Bank.kvl", "Bob");
  const std::string text = WriteText("Backups/2026-12-18/Bank.kvl", "not a document");
  const std::string deep = Write("More/Deep/2005-03-07/Bank.kvl", "Anna");
  // Not named by the pattern: another document, a folder of the copy's name, an undated folder,
  // a copy one folder too deep, and anything outside the backup folders.
  Write("Backups/2005-03-07/Other.kvl", "Anna");
  fs::create_directories(base_ / "Backups/2026-12-19/Bank.kvl");
  Write("Backups/old/Bank.kvl", "Anna");
  Write("Backups/2005-03-07/2005-03-07/Bank.kvl", "Anna");
  Write("More/2005-03-07/Bank.kvl", "Anna");
  // Links below a backup folder are not followed, to a folder or to a file (where the system
  // lets a test make them).
  const std::string outside = Write("Elsewhere/2005-03-07/Bank.kvl", "Anna");
  std::error_code error;
  fs::create_directory_symlink(base_ / "Elsewhere/2005-03-07", base_ / "Backups/2026-12-20", error);
  fs::create_directories(base_ / "Backups/2026-12-21");
  fs::create_symlink(outside, base_ / "Backups/2026-12-21/Bank.kvl", error);

  const std::vector<std::string> found = FindBackupCopies(settings_, document);
  EXPECT_EQ(found, (std::vector<std::string>{classic, strong, otherUser, text, deep}));

  std::vector<std::string> paths = found;
  paths.push_back(Path("Backups/2026-12-23/Bank.kvl").string());  // gone meanwhile
  EXPECT_EQ(ClassicCopiesOf(SystemFileSystem(), paths, "Anna"),
            (std::vector<std::string>{classic, deep}));
  EXPECT_EQ(ClassicCopiesOf(SystemFileSystem(), paths, "Bob"),
            (std::vector<std::string>{otherUser}));
  // A user without a name: a file that is no document has none either, yet is no copy.
  const std::string unnamed = Write("Backups/2026-12-24/Bank.kvl", "");
  EXPECT_EQ(ClassicCopiesOf(SystemFileSystem(), {text, unnamed, strong}, ""),
            (std::vector<std::string>{unnamed}));
}

TEST_F(BackupCopies, NeverTheDocumentItselfNorAnythingForABadPattern) {
  const std::string document = Write("Backups/Bank.kvl", "Anna");
  const std::string copy = Write("More/Deep/bank.kvl", "Anna");
  settings_.BackFile = "^f.kvl";
  EXPECT_EQ(FindBackupCopies(settings_, document), std::vector<std::string>{copy});
  settings_.BackFile = "^f.kvl^";
  EXPECT_TRUE(FindBackupCopies(settings_, document).empty());
  settings_.BackFile = "^d\\^f.kvl";
  settings_.ProgramFolder = (base_ / "missing").string();
  EXPECT_TRUE(FindBackupCopies(settings_, document).empty());
}

}  // namespace
}  // namespace kvl
