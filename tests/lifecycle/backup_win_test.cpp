// Backup copies under Wine, on a virtual display: folders, files and messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "lifecycle/backup.h"
#include "support/message_box_watcher.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// Gives today's local date in the shape BackupDateText gives, so the tests can name the dated
// folder that the pattern "^d\^f.kvl" writes to.
std::string TodayText() {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // Sixteen characters hold "yyyy-mm-dd" and its terminator; snprintf cuts off anything longer.
  char text[16] = {};
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
  return text;
}

class Backups : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path().string() + "kvl-backups";
    fs::remove_all(base_);
    fs::create_directories(base_);
    // BackPath1 is left as Settings gives it, and the tests then expect copies under base_ plus
    // "\Backups\"; AskedPolicyOverwritesOnNo clears it.
    settings_.ProgramFolder = base_;  // Backups\ is taken under it
    settings_.BackPath2 = base_ + "\\Safe\\";
    document_.UserName = "Ann";
    document_.MasterPassword = "secret-words";
  }
  void TearDown() override { fs::remove_all(base_); }

  // The owner written in a backup, after opening it with the master password.
  std::string OpenedOwner(const std::string& path) {
    TPassList opened;
    opened.MasterPassword = document_.MasterPassword;
    return opened.OpenFile(path) == 0 ? opened.UserName : "(not opened)";
  }

  std::string base_;
  Settings settings_;
  TPassList document_;
  const std::string saved_ = "C:\\Docs\\Bank.kvl";
};

TEST_F(Backups, DefaultPatternThenOverwrite) {
  const std::string first = base_ + "\\Backups\\" + TodayText() + "\\Bank.kvl";
  const std::string second = base_ + "\\Safe\\" + TodayText() + "\\Bank.kvl";
  test::MessageBoxWatcher watcher;
  BackupDocument(nullptr, settings_, document_, saved_);
  EXPECT_EQ(OpenedOwner(first), "Ann");
  EXPECT_EQ(OpenedOwner(second), "Ann");

  // The second call must replace both copies without a message box, and the owner changing to Bob
  // shows that it did.
  settings_.FileExists = 1;
  document_.UserName = "Bob";
  BackupDocument(nullptr, settings_, document_, saved_);
  EXPECT_EQ(OpenedOwner(first), "Bob");
  EXPECT_EQ(OpenedOwner(second), "Bob");
  EXPECT_FALSE(watcher.Stop().seen);
}

// Backups are written in the document's format, a strong one with its costs.
TEST_F(Backups, AStrongDocumentIsBackedUpStrong) {
  // Cheap costs keep the derivation quick, and the copies must carry exactly these.
  constexpr crypto::Argon2Costs kCheap = {1, 8, 1};
  document_.Format = DocumentFormat::kStrong;
  document_.StrongCosts = kCheap;
  test::MessageBoxWatcher watcher;
  BackupDocument(nullptr, settings_, document_, saved_);
  EXPECT_FALSE(watcher.Stop().seen);
  for (const char* folder : {"\\Backups\\", "\\Safe\\"}) {
    TPassList opened;
    opened.MasterPassword = document_.MasterPassword;
    ASSERT_EQ(opened.OpenFile(base_ + folder + TodayText() + "\\Bank.kvl"), kOpenOk) << folder;
    EXPECT_EQ(opened.Format, DocumentFormat::kStrong) << folder;
    EXPECT_EQ(opened.StrongCosts, kCheap) << folder;
  }
}

TEST_F(Backups, AskedPolicyOverwritesOnNo) {
  settings_.BackPath1.clear();
  settings_.BackFile = "^f.kvl";
  settings_.FileExists = 2;
  const std::string target = base_ + "\\Safe\\Bank.kvl";
  // This first call writes the target, so the second one finds it existing and asks.
  BackupDocument(nullptr, settings_, document_, saved_);

  document_.UserName = "Bob";
  // The watcher answers the Yes/No/Cancel question with No, which means overwrite, so the target
  // then holds Bob.
  test::MessageBoxWatcher watcher(IDNO);
  BackupDocument(nullptr, settings_, document_, saved_);
  const test::SeenMessage seen = watcher.Result();
  EXPECT_EQ(seen.caption, "Question");
  EXPECT_EQ(seen.text, "The backup file \"" + target +
                           "\" has already existed, what should I do?\nClick \"Yes\" to rename "
                           "it, \"No\" to overwrite it, \"Cancel\" to cancel the backup action.");
  EXPECT_EQ(OpenedOwner(target), "Bob");
}

TEST_F(Backups, BadPatternIsReportedAndWritesNothing) {
  settings_.BackFile = "^d\\^x.kvl";
  test::MessageBoxWatcher watcher;
  BackupDocument(nullptr, settings_, document_, saved_);
  const test::SeenMessage seen = watcher.Result();
  EXPECT_EQ(seen.caption, "Warning");
  EXPECT_EQ(seen.text,
            "The backup filename mode \"^d\\^x.kvl\" is error!\nAll backup operations failed!\n"
            "Please reset the filename mode if Options and resave the file.");
  // Nothing at all is created under base_, not even the Backups or Safe folder.
  EXPECT_TRUE(fs::is_empty(base_));
}

}  // namespace
}  // namespace kvl
