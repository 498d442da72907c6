// The portable package, unpacked to C:\Korvale in a fresh Wine prefix
// (tests/about/package_test.sh): everything is in the folder, and Korvale starts from it with its
// skins and its help.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/action_table.h"
#include "e2e/driver.h"
#include "settings/registry_store.h"
#include "settings/settings.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

const fs::path kFolder = "C:\\Korvale";

class PackageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    registry_.OpenKey(kSettingsKey, true)->WriteNumber("ShowWelcome", 0);
  }
  void TearDown() override {
    korvale_.Kill();
    registry_.DeleteKeyTree(kProgramKey);
  }

  // Starts the unpacked Korvale with a skin (empty: the base skin) and waits for its window.
  HWND Start(const std::string& skin) {
    korvale_.Kill();
    registry_.OpenKey(kSettingsKey, true)->WriteText("SkinName", skin);
    if (!korvale_.Start((kFolder / "Korvale.exe").string())) return nullptr;
    return WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}});
  }

  std::optional<std::string> StoredSkin() {
    auto key = registry_.OpenKey(kSettingsKey, false);
    return key ? key->ReadText("SkinName") : std::nullopt;
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  Program korvale_;
};

TEST_F(PackageTest, HoldsTheProgramsHelpAndReadMe) {
  std::vector<std::string> files{"Korvale.exe", "Mintor.exe", "PlugHost.exe",
                                 "Korvale.chm", "readme.txt", "Plugins\\Dict.dll"};
#ifdef KVL_PACKAGE_PLUGHOST32
  files.push_back("PlugHost32.exe");  // i686 plug-ins run in it, beside the x86_64 programs
#endif
  for (const std::string& file : files) {
    EXPECT_TRUE(fs::is_regular_file(kFolder / file)) << file;
  }
}

TEST_F(PackageTest, KorvaleStartsWithEachSkinAndFindsItsHelp) {
  std::vector<std::string> skins;
  if (fs::is_directory(kFolder / "Skins")) {
    for (const auto& entry : fs::directory_iterator(kFolder / "Skins")) {
      if (fs::is_regular_file(entry.path() / "skin.ini"))
        skins.push_back(entry.path().filename().string());
    }
  }
  // A skin whose folder Korvale cannot find is forgotten at start (stored empty).
  for (const std::string& skin : skins) {
    ASSERT_NE(Start(skin), nullptr) << "Korvale did not start with the skin " << skin;
    EXPECT_EQ(StoredSkin(), skin) << "Korvale did not find the skin " << skin;
  }

  // Help content opens the help file's contents in the viewer, which takes its caption from the
  // file: no file beside the program, no such window.
  const HWND main = Start("");
  ASSERT_NE(main, nullptr) << "Korvale did not start from the package";
  ::PostMessageA(main, WM_COMMAND, CommandOf(Action::Content), 0);
  EXPECT_NE(WaitForWindow({korvale_.Id(), "", "Korvale Help", {}}, 30s), nullptr)
      << "the help file was not found";
}

}  // namespace
}  // namespace kvl::e2e
