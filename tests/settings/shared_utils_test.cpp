// The shared Windows routines under Wine, on a virtual display.
#include "settings/shared_utils.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/win32/utf16.h"
#include "support/message_box_watcher.h"
#include "win/shell.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty folder of its own under the temp directory, and removes it afterwards.
class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path().string() + "kvl-dirs";
    // Clears whatever an earlier run left, so no folder this test creates already exists
    // beforehand.
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }
  std::string base_;
};

TEST_F(Folders, NestedExistingAndMissingDrive) {
  const std::string nested = base_ + "\\a\\b\\c";
  // 0 means every level of the chain was made.
  EXPECT_EQ(CreateDirChain(nested), 0);
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(EnsureDirectory(nested));  // exists: nothing to do
  EXPECT_TRUE(EnsureDirectory(""));
  EXPECT_TRUE(EnsureDirectory(base_ + "\\d\\e"));
  EXPECT_TRUE(fs::is_directory(base_ + "\\d\\e"));

  // Wine maps only a few drives; Q: is not one of them.
  EXPECT_EQ(CreateDirChain("Q:\\kvl\\x"), 2);
  // The watcher starts before the call, so any message box it raised would be seen; for a missing
  // drive, none must appear.
  test::MessageBoxWatcher watcher;  // a missing drive is silent
  EXPECT_FALSE(EnsureDirectory("Q:\\kvl\\x"));
  EXPECT_FALSE(watcher.Stop().seen);
}

TEST_F(Folders, AFolderThatCannotBeCreatedIsReported) {
  // A plain file where a folder is needed makes the subfolder impossible to create, which must
  // raise the warning box.
  std::ofstream(base_ + "\\blocker") << "a file where a folder should go";
  const std::string path = base_ + "\\blocker\\sub";
  test::MessageBoxWatcher watcher;
  EXPECT_FALSE(EnsureDirectory(path));
  const test::SeenMessage seen = watcher.Result();
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.caption, "Warning");
  EXPECT_EQ(seen.text, "An error occurred while creating the directory  \"" + path +
                           "\" .\nPlease ensure the directory name was correct, and the disk "
                           "was not write-protected, and you have the rights to create "
                           "directories.");
}

// The second argument true keeps a rejection quiet; with false, the same path raises a message
// box.
TEST(DirPath, RejectedPathsAreReportedUnlessQuiet) {
  EXPECT_TRUE(CheckDirPath("Backups\\", false));
  EXPECT_TRUE(CheckDirPath("\\\\server\\share\\", false));
  EXPECT_FALSE(CheckDirPath("C:\\a|b", true));
  test::MessageBoxWatcher watcher;
  EXPECT_FALSE(CheckDirPath("C:\\a|b", false));
  const test::SeenMessage seen = watcher.Result();
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.text.rfind("The directory name  \"C:\\a|b\" was not allowed", 0), 0u);
}

// Characters whose second byte was "|" in a double-byte code page, as that code page's system
// reads them: in UTF-8 they are a folder's name like any other.
TEST(DirPath, NamesWhoseSecondByteWasABar) {
  struct Case {
    UINT codePage;
    const char* name;
  };
  // Byte pairs in three double-byte code pages, each ending in 0x7C. Each is converted to one wide
  // character, then to UTF-8, before being checked.
  const Case cases[] = {{932, "\x83\x7C"}, {936, "\x81\x7C"}, {950, "\xA4\x7C"}};
  for (const Case& c : cases) {
    wchar_t wide[4] = {};
    ASSERT_EQ(::MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, c.name, 2, wide, 4), 1)
        << c.codePage;
    EXPECT_NE(wide[0], L'|') << c.codePage;
    const std::string folder = "C:\\Backups\\" + Utf8FromUtf16({wide, 1});
    EXPECT_TRUE(CheckDirPath(folder, true)) << c.codePage;
    EXPECT_TRUE(CheckDirPath(folder + "\\" + Utf8FromUtf16({wide, 1}), true)) << c.codePage;
    EXPECT_FALSE(CheckDirPath(folder + "|", true)) << c.codePage;
  }
}

// Folders in any script are made and found.
TEST_F(Folders, NamesInEveryScript) {
  const std::string nested =
      base_ + "\\\xD0\x9F\xD1\x80\xD0\xB8\\\xE6\x97\xA5\xE6\x9C\xAC\\\xF0\x9F\x98\x80";
  EXPECT_EQ(CreateDirChain(nested), 0);
  EXPECT_TRUE(fs::is_directory(fs::path(base_) / u8"При" / u8"日本" / u8"😀"));
  EXPECT_TRUE(EnsureDirectory(nested));
}

TEST(StringTable, NumberedTextsAreThere) {
  EXPECT_EQ(win::LoadText(IDS_APP_TITLE), "Korvale");
  EXPECT_EQ(win::LoadText(IDS_UNTITLED), "Untitled");
  EXPECT_EQ(win::FormatText(IDS_OPEN_MISSING, "C:\\x.kvl"),
            "The file \"C:\\x.kvl\" does not exist!");
  // This entry starts with a quoted "%s" placeholder, which is filled in elsewhere.
  EXPECT_EQ(win::LoadText(IDS_DROP_FOLDER).substr(0, 5), "\"%s\" ");
}

TEST(Identity, UserNameAndProgramFolder) {
  EXPECT_FALSE(WindowsUserName().empty());
  // The program file must lie directly under the program folder plus a backslash.
  EXPECT_EQ(win::ProgramFile().rfind(win::ProgramFolder() + "\\", 0), 0u);
}

}  // namespace
}  // namespace kvl
