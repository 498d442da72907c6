// The real file system and random source of the running system (POSIX natively, Win32 under Wine).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/checked_save.h"
#include "core/file_stamp.h"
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
  item.Password = "p\xC3\xA4ss";
  list.AddItem(item);
  const std::string target = File("doc.kvl");
  ASSERT_EQ(list.SaveFile(target), 0);
  EXPECT_EQ(TPassList::GetUserName(target), "Owner");
  EXPECT_EQ(TPassList::GetPassHint(target), "hint");
  TPassList back;
  back.MasterPassword = "secret";
  ASSERT_EQ(back.OpenFile(target), kOpenOk);
  ASSERT_EQ(back.ItemCount(), 1);
  EXPECT_EQ(back.GetItem(1)->Password, "p\xC3\xA4ss");
}

using Bytes = std::vector<std::uint8_t>;

Bytes Read(const std::string& path) {
  Bytes bytes;
  EXPECT_EQ(SystemFileSystem().ReadFile(path, SIZE_MAX, bytes), 0) << path;
  return bytes;
}

// The lock is taken twice within this one process, as two savers would: the second waits.
TEST_F(SystemServices, ALockHoldsOffOtherSaversButNeitherReadersNorItsOwnReplace) {
  FileSystem& files = SystemFileSystem();
  const std::string doc = File("doc.kvl");
  ASSERT_EQ(WriteFileSafely(files, SystemRandom(), doc, {1, 2, 3}), 0);

  std::unique_ptr<FileLock> lock;
  ASSERT_EQ(files.Lock(doc, 1000, lock), 0);
  std::unique_ptr<FileLock> second;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(files.Lock(doc, 300, second), LockTimeoutError());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(second, nullptr);

  EXPECT_EQ(Read(doc), (Bytes{1, 2, 3}));
  Bytes locked;
  ASSERT_EQ(lock->Read([&locked](std::span<const std::uint8_t> piece) {
    locked.insert(locked.end(), piece.begin(), piece.end());
  }),
            0);
  EXPECT_EQ(locked, (Bytes{1, 2, 3}));
  FileInfo byLock, byName;
  ASSERT_EQ(lock->Info(byLock), 0);
  ASSERT_EQ(files.Stat(doc, byName), 0);
  EXPECT_EQ(byLock, byName);
  EXPECT_EQ(byLock.size, 3u);

  std::string temp;
  ASSERT_EQ(WriteTemporaryBeside(files, SystemRandom(), doc, {4, 5}, temp), 0);
  ASSERT_EQ(lock->ReplaceWith(temp), 0);
  lock.reset();
  EXPECT_EQ(Read(doc), (Bytes{4, 5}));
  EXPECT_EQ(Listing(), std::vector<std::string>{"doc.kvl"});
  // The lock went with the file it held.
  EXPECT_EQ(files.Lock(doc, 300, second), 0);
}

#ifndef _WIN32
// A sync engine moves the other machine's version over the document without asking for the lock
// (Windows' lock keeps such a move out; POSIX locks are only advice). The save's move must not
// bury that version: it stays, the save's file stays beside it, and the save compares again.
TEST_F(SystemServices, AFileMovedOverTheLockedOneIsNotReplaced) {
  FileSystem& files = SystemFileSystem();
  const std::string doc = File("doc.kvl");
  ASSERT_EQ(WriteFileSafely(files, SystemRandom(), doc, {1, 2, 3}), 0);
  std::unique_ptr<FileLock> lock;
  ASSERT_EQ(files.Lock(doc, 1000, lock), 0);

  const std::string theirs = File("theirs.tmp");
  { std::ofstream(theirs, std::ios::binary) << "other"; }
  ASSERT_EQ(files.Replace(theirs, doc), 0);

  std::string temp;
  ASSERT_EQ(WriteTemporaryBeside(files, SystemRandom(), doc, {4, 5}, temp), 0);
  EXPECT_EQ(lock->ReplaceWith(temp), FileLock::kTryAgain);
  lock.reset();
  EXPECT_EQ(Read(doc), (Bytes{'o', 't', 'h', 'e', 'r'}));
  EXPECT_EQ(Read(temp), (Bytes{4, 5}));

  EXPECT_EQ(Listing(), (std::vector<std::string>{"doc.kvl", fs::path(temp).filename().string()}));
}
#endif

// The stamp an open takes, the one a save gives back and the file's own must be the same, or
// every save would take its own file for another writer's.
TEST_F(SystemServices, CheckedSavesFollowOneAnotherOnTheirOwnStamps) {
  FileSystem& files = SystemFileSystem();
  const std::string doc = File("doc.kvl");
  CheckedSave saver(files, SystemRandom(), doc);
  SaveCheck check;
  ASSERT_EQ(saver.Write(FileStamp{}, {1, 2, 3}, check), 0);
  EXPECT_FALSE(check.changed);
  for (std::uint8_t round = 0; round < 3; ++round) {
    Bytes bytes;
    FileStamp read;
    ASSERT_EQ(ReadStamped(files, doc, bytes, read), 0);
    EXPECT_EQ(read, check.stamp) << int{round};
    ASSERT_EQ(saver.Write(read, Bytes(round + 1u, round), check), 0);
    EXPECT_FALSE(check.changed) << int{round};
  }
  // Another writer's file, of the same size and within the same moment, is still told apart.
  ASSERT_EQ(WriteFileSafely(files, SystemRandom(), doc, {9, 9, 9}), 0);
  const FileStamp before = check.stamp;
  ASSERT_EQ(saver.Write(before, {7}, check), 0);
  EXPECT_TRUE(check.changed);
  EXPECT_EQ(check.current, (Bytes{9, 9, 9}));
  saver.Release();
  EXPECT_EQ(Listing(), std::vector<std::string>{"doc.kvl"});
}

TEST_F(SystemServices, AMissingFileHasNothingToLockAndANewNameIsNeverTakenTwice) {
  FileSystem& files = SystemFileSystem();
  std::unique_ptr<FileLock> lock;
  FileInfo info;
  EXPECT_EQ(files.Lock(File("none"), 100, lock), files.MissingError());
  EXPECT_EQ(files.Stat(File("none"), info), files.MissingError());

  std::ofstream(File("a")) << "a";
  std::ofstream(File("b")) << "b";
  EXPECT_EQ(files.MoveNew(File("a"), File("b")), files.AlreadyExistsError());
  EXPECT_EQ(Read(File("b")), Bytes{'b'});
  ASSERT_EQ(files.MoveNew(File("a"), File("c")), 0);
  EXPECT_EQ(Listing(), (std::vector<std::string>{"b", "c"}));
}

// Where the system makes no link for the test (Wine makes none), there is nothing to test.
TEST_F(SystemServices, ASaveThroughASymbolicLinkKeepsTheLink) {
  fs::create_directories(folder_ / "store");
  std::ofstream(File("store/doc.kvl")) << "old";
  std::error_code error;
  fs::create_symlink(fs::path("store") / "doc.kvl", folder_ / "doc.kvl", error);
  if (error || !fs::is_symlink(folder_ / "doc.kvl")) GTEST_SKIP() << "no symbolic links here";

  FileSystem& files = SystemFileSystem();
  const std::string link = File("doc.kvl");
  EXPECT_EQ(fs::path(files.FinalPath(link)), fs::canonical(folder_ / "store" / "doc.kvl"));
  ASSERT_EQ(WriteFileSafely(files, SystemRandom(), link, {1}), 0);
  Bytes bytes;
  FileStamp read;
  ASSERT_EQ(ReadStamped(files, link, bytes, read), 0);
  CheckedSave saver(files, SystemRandom(), link);
  SaveCheck check;
  ASSERT_EQ(saver.Write(read, {2}, check), 0);
  EXPECT_FALSE(check.changed);

  EXPECT_TRUE(fs::is_symlink(folder_ / "doc.kvl"));
  EXPECT_EQ(Read(File("store/doc.kvl")), Bytes{2});
  EXPECT_EQ(Listing(), (std::vector<std::string>{"doc.kvl", "store"}));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_ / "store"), fs::directory_iterator()), 1);
}

std::string Utf8(const fs::path& path) {
  const std::u8string text = path.u8string();
  return {text.begin(), text.end()};
}

// Names in any script reach the system as they are: paths are UTF-8 whatever code page the
// system's A functions have (platform_ansi_tests runs this where they have Windows-1252).
TEST_F(SystemServices, NamesInEveryScript) {
  const char8_t* names[] = {u8"Привет", u8"日本語の書類", u8"Ελληνικά", u8"עברית",
                            u8"한국어", u8"😀 emoji",      u8"Café"};
  FileSystem& files = SystemFileSystem();
  for (const char8_t* name : names) {
    const fs::path folder = folder_ / name;
    const fs::path file = folder / (std::u8string(name) + u8".kvl");
    SCOPED_TRACE(Utf8(file));
    fs::create_directories(folder);
    const std::string doc = Utf8(file);
    EXPECT_TRUE(files.PathFits(doc));
    ASSERT_EQ(WriteFileSafely(files, SystemRandom(), doc, {1, 2, 3}), 0);
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_TRUE(files.FileExists(doc));
    FileInfo info;
    ASSERT_EQ(files.Stat(doc, info), 0);
    EXPECT_EQ(info.size, 3u);
    const std::string final = files.FinalPath(doc);
    EXPECT_TRUE(fs::equivalent(fs::path(std::u8string(final.begin(), final.end())), file));
    std::unique_ptr<FileLock> lock;
    ASSERT_EQ(files.Lock(doc, 1000, lock), 0);
    std::string temp;
    ASSERT_EQ(WriteTemporaryBeside(files, SystemRandom(), doc, {4, 5}, temp), 0);
    ASSERT_EQ(lock->ReplaceWith(temp), 0);
    lock.reset();
    EXPECT_EQ(Read(doc), (Bytes{4, 5}));
    const std::string moved = Utf8(folder / (std::u8string(name) + u8" 2.kvl"));
    ASSERT_EQ(files.MoveNew(doc, moved), 0);
    EXPECT_EQ(files.Remove(moved), 0);
    EXPECT_TRUE(fs::is_empty(folder));

    TPassList list;
    list.MasterPassword = "secret";
    list.UserName = "Owner";
    ASSERT_EQ(list.SaveFile(doc), 0);
    EXPECT_EQ(TPassList::GetUserName(doc), "Owner");
    TPassList back;
    back.MasterPassword = "secret";
    EXPECT_EQ(back.OpenFile(doc), kOpenOk);
  }
}

#ifdef _WIN32
// The W functions' limits: MAX_PATH - 1 units of UTF-16 for the path, 255 for its name, whatever
// bytes of UTF-8 they take.
TEST(SystemPaths, LimitsCountUnitsOfUtf16) {
  auto times = [](int n, std::string_view text) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  const std::string sun = "\xE6\x97\xA5";        // 日, three bytes, one unit
  const std::string smile = "\xF0\x9F\x98\x80";  // four bytes, two units
  struct Case {
    std::string path;
    bool fits;
  };
  const Case cases[] = {
      {"C:\\" + times(255, sun), true},
      {"C:\\" + times(256, sun), false},
      {"C:\\" + times(127, smile), true},
      {"C:\\" + times(128, smile), false},
      {"C:\\" + times(200, sun) + "\\" + times(55, sun), true},  // 259 units
      {"C:\\" + times(200, sun) + "\\" + times(56, sun), false},
      {"C:\\\xFF.kvl", false},  // not UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemFileSystem().PathFits(c.path), c.fits) << c.path.size();
  }
}
#endif

TEST(SystemRandomSource, GivesVaryingBytes) {
  std::vector<std::uint8_t> a(32), b(32);
  ASSERT_TRUE(SystemRandom().Fill(a.data(), a.size()));
  ASSERT_TRUE(SystemRandom().Fill(b.data(), b.size()));
  EXPECT_NE(a, b);
}

}  // namespace
}  // namespace kvl
