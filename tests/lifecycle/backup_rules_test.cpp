/*
 * Tests the backup walk, WriteBackups, against a fake BackupUi that answers from queues and
 * records each request as one log line, so each case compares the whole order of questions, saves
 * and reports. OneFolder supplies the program folder, the file-name pattern and the first backup
 * folder, and the cases add other folders where they need them. The target table traces how a
 * pattern and a folder setting become one backup path for a fixed date. The walk table shows how
 * the exists policy, the user's answers and failing folders or saves decide which folders get
 * written.
 */
#include "lifecycle/backup_rules.h"

#include <gtest/gtest.h>

#include <deque>
#include <set>
#include <vector>

#include "core/services.h"

namespace kvl {
namespace {

// WriteBackups is handed this date text, and BackupDateText must give the same for 2005, 3, 7, so
// the tables can spell targets with it.
constexpr char kDate[] = "2005-03-07";
// A relative backup setting lands below this folder, as the first and the "Backups" target cases
// show.
constexpr char kProgram[] = "C:\\Program Files\\Korvale";
constexpr char kSaved[] = "C:\\Docs\\Bank.kvl";

// Answers the walk from queues and records what it was asked to do.
class FakeBackupUi final : public BackupUi {
 public:
  // Only paths in this set count as present and reach the exists policy; a target not in it is
  // saved without asking.
  std::set<std::string> existing;
  std::set<std::string> refusedFolders;      // the folder check fails
  std::set<std::string> uncreatableFolders;  // creating the folder fails
  std::set<std::string> failingSaves;
  std::set<std::string> refusingSaves;  // a text the document's format cannot store
  // Each question takes one answer from the front; an empty queue gives Cancel, and an empty
  // choices queue gives no file, so a case with too few answers ends as a cancelled dialog would.
  std::deque<ExistsAnswer> answers;
  std::deque<std::optional<std::string>> choices;
  // The order of the walk's requests, for example "ask D:\A\Bank.kvl" then "choose D:\A\Bank.kvl".
  std::vector<std::string> log;

  // Folders arrive here without their closing "\": the walk cases refuse "D:\A" for the setting
  // "D:\A\".
  bool CheckFolder(const std::string& folder) override { return refusedFolders.count(folder) == 0; }
  bool EnsureFolder(const std::string& folder) override {
    return uncreatableFolders.count(folder) == 0;
  }
  bool FileExists(const std::string& path) override { return existing.count(path) != 0; }
  ExistsAnswer AskFileExists(const std::string& path) override {
    log.push_back("ask " + path);
    if (answers.empty()) return ExistsAnswer::kCancel;
    const ExistsAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::optional<std::string> ChooseBackupFile(const std::string& suggested) override {
    log.push_back("choose " + suggested);
    if (choices.empty()) return std::nullopt;
    auto choice = choices.front();
    choices.pop_front();
    return choice;
  }
  // A path in refusingSaves returns TextRejectedError(), which the walk reports with
  // ShowTextRefused before stopping; a path in failingSaves returns 5, which is reported with
  // ShowSaveFailed before the next folder is tried; any other path returns 0.
  int SaveDocument(const std::string& path) override {
    log.push_back("save " + path);
    if (refusingSaves.count(path) != 0) return TextRejectedError();
    return failingSaves.count(path) != 0 ? 5 : 0;
  }
  void ShowSaveFailed(const std::string& path) override { log.push_back("save-failed " + path); }
  void ShowTextRefused(const std::string& path) override { log.push_back("refused " + path); }
  void ShowBadPattern(const std::string& pattern) override {
    log.push_back("bad-pattern " + pattern);
  }
};

// Only BackPath1 is set, and the other two keep what Settings starts with; NoFoldersNoBackups
// relies on those being empty.
Settings OneFolder(const std::string& pattern, const std::string& folder) {
  Settings s;
  s.ProgramFolder = kProgram;
  s.BackFile = pattern;
  s.BackPath1 = folder;
  return s;
}

// The year is padded to four digits, and the month and day to two each: 987, 12, 31 gives
// "0987-12-31".
TEST(BackupRulesTest, DateTextHasFixedWidths) {
  EXPECT_EQ(BackupDateText(2005, 3, 7), kDate);
  EXPECT_EQ(BackupDateText(987, 12, 31), "0987-12-31");
}

// One backup setting and pattern, saving C:\Docs\Bank.kvl (or the given file) on 2005-03-07.
struct TargetCase {
  const char* pattern;
  const char* setting;
  const char* saved;
  const char* target;  // nullptr: the pattern is refused
};

// In the first case "^d" becomes 2005-03-07 and "^f" becomes the saved name without its last
// extension, Bank, under the program folder. "My.Passwords.kvl" keeps "My.Passwords", and
// "C:\x.y\file" keeps "file", since the dot lies in the folder. "^^" gives a single "^", while
// "^x" and a trailing "^" are refused.
const TargetCase kTargetCases[] = {
    {"^d\\^f.kvl", "Backups\\", kSaved,
     "C:\\Program Files\\Korvale\\Backups\\2005-03-07\\Bank.kvl"},
    {"^d\\^f.kvl", "D:\\Safe\\", kSaved, "D:\\Safe\\2005-03-07\\Bank.kvl"},
    {"^f_^D.kvl", "D:\\Safe\\", kSaved, "D:\\Safe\\Bank_2005-03-07.kvl"},
    {"^F_^D.kvl", "D:\\", kSaved, "D:\\Bank_2005-03-07.kvl"},
    {"^^^f.kvl", "D:\\Safe\\", kSaved, "D:\\Safe\\^Bank.kvl"},
    {"^x.kvl", "D:\\Safe\\", kSaved, nullptr},
    {"Bank^", "D:\\Safe\\", kSaved, nullptr},
    {"^f.kvl", "D:\\Safe\\", "C:\\Docs\\My.Passwords.kvl", "D:\\Safe\\My.Passwords.kvl"},
    {"^f.kvl", "D:\\x.y\\", "C:\\x.y\\file", "D:\\x.y\\file.kvl"},
    // A setting without its closing "\" gets one.
    {"^d\\^f.kvl", "Backups", kSaved, "C:\\Program Files\\Korvale\\Backups\\2005-03-07\\Bank.kvl"},
    {"^f.kvl", "D:\\Safe", kSaved, "D:\\Safe\\Bank.kvl"},
    // Network folders are absolute; so is a drive-relative folder.
    {"^d\\^f.kvl", "\\\\server\\share\\Kvl\\", kSaved,
     "\\\\server\\share\\Kvl\\2005-03-07\\Bank.kvl"},
    {"^f.kvl", "E:Backups\\", kSaved, "E:Backups\\Bank.kvl"},
    // A single leading "\" is not a network path.
    {"^f.kvl", "\\Safe\\", kSaved, "C:\\Program Files\\Korvale\\\\Safe\\Bank.kvl"},
};

// No target exists, so each case expects exactly one log line: a save to the target, or a
// bad-pattern report when target is nullptr.
TEST(BackupRulesTest, TargetOfPatternAndSetting) {
  for (const TargetCase& c : kTargetCases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.setting + " for " + c.saved);
    FakeBackupUi ui;
    WriteBackups(OneFolder(c.pattern, c.setting), c.saved, kDate, ui);
    const std::vector<std::string> expected = {c.target ? std::string("save ") + c.target
                                                        : "bad-pattern " + std::string(c.pattern)};
    EXPECT_EQ(ui.log, expected);
  }
}

// With three folders set, the bad pattern is reported once rather than once per folder, and no
// folder gets a save.
TEST(BackupRulesTest, BadPatternWritesIntoNoFolder) {
  Settings s = OneFolder("^d\\^q.kvl", "Backups\\");
  s.BackPath2 = "D:\\Safe\\";
  s.BackPath3 = "E:\\";
  FakeBackupUi ui;
  WriteBackups(s, kSaved, kDate, ui);
  EXPECT_EQ(ui.log, std::vector<std::string>{"bad-pattern ^d\\^q.kvl"});
}

// Three folders D:\A\, (empty), E:\B\ with pattern ^f.kvl; the backup files exist in both.
struct WalkCase {
  const char* name;
  // This is copied to Settings::FileExists. In the cases, 0 offers the file dialog, 1 overwrites
  // without asking, and 2 asks first.
  int policy = 1;
  std::deque<ExistsAnswer> answers{};
  std::deque<std::optional<std::string>> choices{};
  std::set<std::string> refusedFolders{};
  std::set<std::string> uncreatableFolders{};
  std::set<std::string> failingSaves{};
  std::set<std::string> refusingSaves{};
  // Both targets exist by default, so each case reaches the policy unless it empties this set.
  std::set<std::string> existing = {"D:\\A\\Bank.kvl", "E:\\B\\Bank.kvl"};
  std::vector<std::string> log;
};

// A std::nullopt from the file dialog skips only that folder, just as Cancel does. A refused text,
// by contrast, ends the whole walk after the first folder.
TEST(BackupRulesTest, WalkOverFolders) {
  using enum ExistsAnswer;
  const WalkCase cases[] = {
      {.name = "policy 1 overwrites", .log = {"save D:\\A\\Bank.kvl", "save E:\\B\\Bank.kvl"}},
      {.name = "missing files are written without asking",
       .policy = 2,
       .existing = {},
       .log = {"save D:\\A\\Bank.kvl", "save E:\\B\\Bank.kvl"}},
      {.name = "policy 0 renames; a cancelled dialog skips the folder",
       .policy = 0,
       .choices = {"D:\\A\\Other.kvl", std::nullopt},
       .log = {"choose D:\\A\\Bank.kvl", "save D:\\A\\Other.kvl", "choose E:\\B\\Bank.kvl"}},
      {.name = "policy 2: Yes renames, No overwrites",
       .policy = 2,
       .answers = {kRename, kOverwrite},
       .choices = {"D:\\A\\Other.kvl"},
       .log = {"ask D:\\A\\Bank.kvl", "choose D:\\A\\Bank.kvl", "save D:\\A\\Other.kvl",
               "ask E:\\B\\Bank.kvl", "save E:\\B\\Bank.kvl"}},
      {.name = "policy 2: Cancel skips the folder, a cancelled rename too",
       .policy = 2,
       .answers = {kCancel, kRename},
       .choices = {std::nullopt},
       .log = {"ask D:\\A\\Bank.kvl", "ask E:\\B\\Bank.kvl", "choose E:\\B\\Bank.kvl"}},
      {.name = "a refused folder is skipped",
       .refusedFolders = {"D:\\A"},
       .log = {"save E:\\B\\Bank.kvl"}},
      {.name = "a folder that cannot be made is skipped",
       .uncreatableFolders = {"D:\\A"},
       .log = {"save E:\\B\\Bank.kvl"}},
      {.name = "a failed save is reported and the next folder tried",
       .failingSaves = {"D:\\A\\Bank.kvl"},
       .log = {"save D:\\A\\Bank.kvl", "save-failed D:\\A\\Bank.kvl", "save E:\\B\\Bank.kvl"}},
      {.name = "a text the document cannot store is told once, and no other folder is tried",
       .refusingSaves = {"D:\\A\\Bank.kvl", "E:\\B\\Bank.kvl"},
       .log = {"save D:\\A\\Bank.kvl", "refused D:\\A\\Bank.kvl"}},
  };
  for (const WalkCase& c : cases) {
    SCOPED_TRACE(c.name);
    Settings s = OneFolder("^f.kvl", "D:\\A\\");
    s.BackPath3 = "E:\\B\\";
    s.FileExists = c.policy;
    FakeBackupUi ui;
    ui.answers = c.answers;
    ui.choices = c.choices;
    ui.refusedFolders = c.refusedFolders;
    ui.uncreatableFolders = c.uncreatableFolders;
    ui.failingSaves = c.failingSaves;
    ui.refusingSaves = c.refusingSaves;
    ui.existing = c.existing;
    WriteBackups(s, kSaved, kDate, ui);
    EXPECT_EQ(ui.log, c.log);
  }
}

TEST(BackupRulesTest, NoFoldersNoBackups) {
  Settings s = OneFolder("^d\\^f.kvl", "");
  FakeBackupUi ui;
  WriteBackups(s, kSaved, kDate, ui);
  EXPECT_TRUE(ui.log.empty());
}

}  // namespace
}  // namespace kvl
