// The real file system and random source of the running system (POSIX natively, Win32 under Wine).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/pass_list.h"
#include "core/safe_write.h"
#include "core/services.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

class SystemServices : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("kvl-test-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
               "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string File(const char* name) const { return (folder_ / name).string(); }

  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

TEST_F(SystemServices, SafeWriteReplacesInOneStep) {
  FileSystem& files = SystemFileSystem();
  const std::string target = File("doc.kvl");
  ASSERT_EQ(WriteFileSafely(files, SystemRandom(), target, {1, 2, 3}), 0);
  ASSERT_EQ(WriteFileSafely(files, SystemRandom(), target, {9, 8}), 0);
  std::vector<std::uint8_t> back;
  ASSERT_EQ(files.ReadFile(target, SIZE_MAX, back), 0);
  EXPECT_EQ(back, (std::vector<std::uint8_t>{9, 8}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"doc.kvl"});
  ASSERT_EQ(files.ReadFile(target, 1, back), 0);
  EXPECT_EQ(back, std::vector<std::uint8_t>{9});
}

TEST_F(SystemServices, FailedSaveIntoAMissingFolderLeavesNothing) {
  TPassList list;
  list.UserName = "U";
  list.MasterPassword = "secret";
  EXPECT_NE(list.SaveFile(File("no-such-folder/doc.kvl")), 0);
  EXPECT_TRUE(Listing().empty());
}

TEST_F(SystemServices, ExistsIsForFilesOnly) {
  FileSystem& files = SystemFileSystem();
  EXPECT_FALSE(files.FileExists(folder_.string()));
  EXPECT_FALSE(files.FileExists(File("none")));
  std::ofstream(File("there")) << "x";
  EXPECT_TRUE(files.FileExists(File("there")));
  std::unique_ptr<OutputFile> out;
  EXPECT_EQ(files.CreateNew(File("there"), out), files.AlreadyExistsError());
}

TEST_F(SystemServices, DocumentRoundTripOnDisk) {
  TPassList list;
  list.UserName = "Owner";
  list.MasterPassword = "secret";
  list.PassHint = "hint";
  TPassItem item;
  item.Title = "Bank";
  item.Password = "p\xE4ss";
  list.AddItem(item);
  const std::string target = File("doc.kvl");
  ASSERT_EQ(list.SaveFile(target), 0);
  EXPECT_EQ(TPassList::GetUserName(target), "Owner");
  EXPECT_EQ(TPassList::GetPassHint(target), "hint");
  TPassList back;
  back.MasterPassword = "secret";
  ASSERT_EQ(back.OpenFile(target), kOpenOk);
  ASSERT_EQ(back.ItemCount(), 1);
  EXPECT_EQ(back.GetItem(1)->Password, "p\xE4ss");
}

TEST(SystemRandomSource, GivesVaryingBytes) {
  std::vector<std::uint8_t> a(32), b(32);
  ASSERT_TRUE(SystemRandom().Fill(a.data(), a.size()));
  ASSERT_TRUE(SystemRandom().Fill(b.data(), b.size()));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kvl
