// The shared Windows routines under Wine, on a virtual display.
#include "settings/shared_utils.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/message_box_watcher.h"
#include "win/shell.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

class Folders : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = fs::temp_directory_path().string() + "kvl-dirs";
    fs::remove_all(base_);
    fs::create_directories(base_);
  }
  void TearDown() override { fs::remove_all(base_); }
  std::string base_;
};

TEST_F(Folders, NestedExistingAndMissingDrive) {
  const std::string nested = base_ + "\\a\\b\\c";
  EXPECT_EQ(CreateDirChain(nested), 0);
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(EnsureDirectory(nested));  // exists: nothing to do
  EXPECT_TRUE(EnsureDirectory(""));
  EXPECT_TRUE(EnsureDirectory(base_ + "\\d\\e"));
  EXPECT_TRUE(fs::is_directory(base_ + "\\d\\e"));

  // Wine maps only a few drives; Q: is not one of them.
  EXPECT_EQ(CreateDirChain("Q:\\kvl\\x"), 2);
  test::MessageBoxWatcher watcher;  // a missing drive is silent
  EXPECT_FALSE(EnsureDirectory("Q:\\kvl\\x"));
  EXPECT_FALSE(watcher.Stop().seen);
}

TEST_F(Folders, AFolderThatCannotBeCreatedIsReported) {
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

template <UINT codePage>
bool LeadByteOf(unsigned char byte) {
  return ::IsDBCSLeadByteEx(codePage, byte) != FALSE;
}

// Folder names of one character whose second byte is "|", with the system's own lead-byte test.
TEST(DirPath, DoubleByteNamesWhoseSecondByteIsABar) {
  struct Case {
    UINT codePage;
    LeadByteTest isLeadByte;
    const char* name;
  };
  const Case cases[] = {
      {932, LeadByteOf<932>, "\x83\x7C"},
      {936, LeadByteOf<936>, "\x81\x7C"},
      {950, LeadByteOf<950>, "\xA4\x7C"},
  };
  for (const Case& c : cases) {
    // The system reads the two bytes as one character, not as a "|".
    wchar_t wide[4] = {};
    ASSERT_EQ(::MultiByteToWideChar(c.codePage, MB_ERR_INVALID_CHARS, c.name, 2, wide, 4), 1)
        << c.codePage;
    EXPECT_NE(wide[0], L'|') << c.codePage;
    const std::string folder = std::string("C:\\Backups\\") + c.name;
    EXPECT_TRUE(IsAllowedDirPath(folder, c.isLeadByte)) << c.codePage;
    EXPECT_TRUE(IsAllowedDirPath(folder + "\\" + c.name + c.name, c.isLeadByte)) << c.codePage;
    EXPECT_FALSE(IsAllowedDirPath(folder + "|", c.isLeadByte)) << c.codePage;
    // In a code page of single bytes the second byte is a "|" of its own.
    EXPECT_FALSE(IsAllowedDirPath(folder, LeadByteOf<1252>)) << c.codePage;
  }
}

TEST(StringTable, NumberedTextsAreThere) {
  EXPECT_EQ(win::LoadText(IDS_APP_TITLE), "Korvale");
  EXPECT_EQ(win::LoadText(IDS_UNTITLED), "Untitled");
  EXPECT_EQ(win::FormatText(IDS_OPEN_MISSING, "C:\\x.kvl"),
            "The file \"C:\\x.kvl\" does not exist!");
  EXPECT_EQ(win::LoadText(IDS_DROP_FOLDER).substr(0, 5), "\"%s\" ");
}

TEST(Identity, UserNameAndProgramFolder) {
  EXPECT_FALSE(WindowsUserName().empty());
  EXPECT_EQ(win::ProgramFile().rfind(win::ProgramFolder() + "\\", 0), 0u);
}

}  // namespace
}  // namespace kvl
