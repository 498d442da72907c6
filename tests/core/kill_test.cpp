// A process killed in the middle of a save: the document on disk must then open as either the
// document before the save or the one being saved, whatever moment the kill hit; and a killed
// checked save leaves no lock behind that would hold up the next saver.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/checked_save.h"
#include "core/dates.h"
#include "core/file_stamp.h"
#include "core/pass_list.h"
#include "core/services.h"
#include "support/items.h"

namespace kvl {
namespace {

using test::ItemsOf;

namespace fs = std::filesystem;

// Two documents told apart by their item counts; the larger one takes long enough to write that
// many kills land inside a save.
void Fill(TPassList& list, int items) {
  list.MasterPassword = "kill me softly";
  list.UserName = "saver";
  list.InitItems();
  std::vector<TPassItem> batch;
  for (int i = 0; i < items; ++i) {
    TPassItem item;
    item.Title = "Item " + std::to_string(i);
    item.User = "user" + std::to_string(i);
    item.Password = std::string(20, static_cast<char>('a' + i % 26));
    item.Comment = std::string(static_cast<std::size_t>(i % 90), 'c');
    item.Modified = EncodeDate(2024, 1 + i % 12, 1 + i % 28);
    batch.push_back(std::move(item));
  }
  list.AddItems(std::move(batch));
}

// Saves the two documents in turn, starting with `first`, until killed; exits with 1 when a save
// fails.
[[noreturn]] void SaveForever(const std::string& target, const TPassList& first,
                              const TPassList& second) {
  for (;;) {
    if (first.SaveFile(target) != 0 || second.SaveFile(target) != 0) _exit(1);
  }
}

// A fresh folder, in memory where the system offers one: a kill, unlike a power cut, does not
// depend on what reached the disk, and saves there are fast enough for many kills per second.
class TempFolder {
 public:
  TempFolder() {
    std::error_code error;
    const fs::path base =
        fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "kvl-kill-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

bool IsTemporaryName(const std::string& name, const std::string& target) {
  const std::string prefix = target + ".~";
  if (name.size() != prefix.size() + 8 || name.compare(0, prefix.size(), prefix) != 0) return false;
  return name.find_first_not_of("0123456789abcdef", prefix.size()) == std::string::npos;
}

TEST(KilledSave, TheDocumentOpensAsTheOldOrTheNewOne) {
  constexpr int kKills = 300;
  TPassList small;
  TPassList large;
  Fill(small, 3);
  Fill(large, 400);
  const auto smallItems = ItemsOf(small);
  const auto largeItems = ItemsOf(large);

  TempFolder folder;
  const std::string name = "vault.kvl";
  const std::string target = (folder.path() / name).string();
  ASSERT_EQ(small.SaveFile(target), 0);

  // Kills fall anywhere within a few saves, however long a save takes here.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(large.SaveFile(target), 0);
    ASSERT_EQ(small.SaveFile(target), 0);
  }
  const auto pair = (std::chrono::steady_clock::now() - start) / 3;
  const auto longest = std::max<std::chrono::microseconds>(
      std::chrono::milliseconds(3),
      std::chrono::duration_cast<std::chrono::microseconds>(4 * pair));
  std::mt19937 rng(20240229);
  std::uniform_int_distribution<long long> delayUs(0, longest.count());
  int openedSmall = 0;
  int openedLarge = 0;
  bool onDiskIsSmall = true;
  for (int kill = 0; kill < kKills; ++kill) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The first save always changes the document on disk, so that each kill can find it
      // either way.
      const char byte = 1;
      if (::write(ready[1], &byte, 1) != 1) _exit(2);
      if (onDiskIsSmall) SaveForever(target, large, small);
      SaveForever(target, small, large);
    }
    // The delay counts from the child's start, not from the fork.
    ::close(ready[1]);
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (started) std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(started && WIFSIGNALED(status))
        << "the saving process stopped by itself: a save failed";

    TPassList opened;
    opened.MasterPassword = small.MasterPassword;
    ASSERT_EQ(opened.OpenFile(target), kOpenOk) << "after kill " << kill;
    const auto items = ItemsOf(opened);
    onDiskIsSmall = items == smallItems;
    if (onDiskIsSmall) {
      ++openedSmall;
    } else {
      ASSERT_EQ(items, largeItems) << "after kill " << kill << ": neither document";
      ++openedLarge;
    }
  }
  // Both documents were seen: saves did finish between kills, so kills fell before, inside and
  // after them.
  EXPECT_GT(openedSmall, 0);
  EXPECT_GT(openedLarge, 0);

  // A kill may leave the temporary file of the save it cut short; nothing else is there.
  int leftovers = 0;
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string file = entry.path().filename().string();
    if (file == name) continue;
    EXPECT_TRUE(IsTemporaryName(file, name)) << file;
    ++leftovers;
  }
  RecordProperty("leftover_temporary_files", leftovers);
}

// The real file system, with the process killing itself just before its step number killAt:
// every call the checked save makes, on the file system, the file being written and the lock, is
// a step, and so is its return.
class KillingFileSystem final : public FileSystem {
 public:
  explicit KillingFileSystem(int killAt) : killAt_(killAt) {}
  int steps = 0;

  bool FileExists(const std::string& path) override {
    return Do([&] { return real_.FileExists(path); });
  }
  int ReadFile(const std::string& path, std::size_t maxBytes,
               std::vector<std::uint8_t>& out) override {
    return Do([&] { return real_.ReadFile(path, maxBytes, out); });
  }
  int ReadWhole(const std::string& path, std::vector<std::uint8_t>& out, FileInfo& info) override {
    return Do([&] { return real_.ReadWhole(path, out, info); });
  }
  int Stat(const std::string& path, FileInfo& info) override {
    return Do([&] { return real_.Stat(path, info); });
  }
  int Lock(const std::string& path, int timeoutMs, std::unique_ptr<FileLock>& lock) override {
    std::unique_ptr<FileLock> held;
    const int rc = Do([&] { return real_.Lock(path, timeoutMs, held); });
    if (held) lock = std::make_unique<KillingLock>(*this, std::move(held));
    return rc;
  }
  std::string FinalPath(const std::string& path) override {
    return Do([&] { return real_.FinalPath(path); });
  }
  int CreateNew(const std::string& path, std::unique_ptr<OutputFile>& file) override {
    std::unique_ptr<OutputFile> created;
    const int rc = Do([&] { return real_.CreateNew(path, created); });
    if (created) file = std::make_unique<KillingFile>(*this, std::move(created));
    return rc;
  }
  int Replace(const std::string& from, const std::string& to) override {
    return Do([&] { return real_.Replace(from, to); });
  }
  int MoveNew(const std::string& from, const std::string& to) override {
    return Do([&] { return real_.MoveNew(from, to); });
  }
  int Remove(const std::string& path) override {
    return Do([&] { return real_.Remove(path); });
  }
  int AlreadyExistsError() const override { return real_.AlreadyExistsError(); }
  int MissingError() const override { return real_.MissingError(); }
  bool PathFits(const std::string& path) const override { return real_.PathFits(path); }

 private:
  template <typename Call>
  auto Do(Call call) -> decltype(call()) {
    Step();
    auto result = call();
    Step();
    return result;
  }
  void Step() {
    if (steps++ == killAt_) ::kill(::getpid(), SIGKILL);
  }

  class KillingLock final : public FileLock {
   public:
    KillingLock(KillingFileSystem& fs, std::unique_ptr<FileLock> lock)
        : fs_(fs), lock_(std::move(lock)) {}
    int Info(FileInfo& info) override {
      return fs_.Do([&] { return lock_->Info(info); });
    }
    int Read(const std::function<void(std::span<const std::uint8_t>)>& piece) override {
      return fs_.Do([&] { return lock_->Read(piece); });
    }
    int ReplaceWith(const std::string& from) override {
      return fs_.Do([&] { return lock_->ReplaceWith(from); });
    }

   private:
    KillingFileSystem& fs_;
    std::unique_ptr<FileLock> lock_;
  };

  class KillingFile final : public OutputFile {
   public:
    KillingFile(KillingFileSystem& fs, std::unique_ptr<OutputFile> file)
        : fs_(fs), file_(std::move(file)) {}
    int Write(const std::uint8_t* data, std::size_t size) override {
      return fs_.Do([&] { return file_->Write(data, size); });
    }
    int Flush() override {
      return fs_.Do([&] { return file_->Flush(); });
    }
    int Close() override {
      return fs_.Do([&] { return file_->Close(); });
    }

   private:
    KillingFileSystem& fs_;
    std::unique_ptr<OutputFile> file_;
  };

  FileSystem& real_ = SystemFileSystem();
  int killAt_;
};

// A checked save of next over the document read as it was, in a child killed at step killAt;
// true when the child got that far, false when the save ended first.
bool KilledCheckedSave(const std::string& target, const FileStamp& read, const TPassList& next,
                       int killAt) {
  const pid_t child = ::fork();
  if (child == 0) {
    KillingFileSystem fs(killAt);
    CheckedSave saver(fs, SystemRandom(), target);
    SaveCheck check;
    const int rc = saver.WriteDocument(read, next.Header(), next.MasterPassword,
                                       TPassList::Items(next), check);
    _exit(rc != 0 || check.changed ? 1 : 0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) std::abort();
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0) ADD_FAILURE() << "the save failed by itself";
  return WIFSIGNALED(status);
}

// A kill at each step of a checked save, over a document that exists and over one that does not
// yet: the document is then the old one (or none) or the new one, whole, and the next saver gets
// the lock at once.
TEST(KilledCheckedSave, EveryStepLeavesAWholeDocumentAndNoLock) {
  TPassList before;
  TPassList after;
  Fill(before, 3);
  Fill(after, 40);
  const auto beforeItems = ItemsOf(before);
  const auto afterItems = ItemsOf(after);
  for (const bool existed : {true, false}) {
    TempFolder folder;
    const std::string target = (folder.path() / "vault.kvl").string();
    int killAt = 0;
    for (bool killed = true; killed; ++killAt) {
      std::error_code ignored;
      fs::remove(target, ignored);
      FileStamp read;
      if (existed) {
        ASSERT_EQ(before.SaveFile(target), 0);
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(ReadStamped(SystemFileSystem(), target, bytes, read), 0);
      }

      killed = KilledCheckedSave(target, read, after, killAt);

      TPassList opened;
      opened.MasterPassword = after.MasterPassword;
      FileStamp now;
      const int rc = opened.OpenFile(target, SystemFileSystem(), now);
      const std::string where = std::string(existed ? "existing" : "new") + " document, kill at " +
                                std::to_string(killAt);
      if (rc == kOpenMissing) {
        EXPECT_FALSE(existed) << where;
      } else {
        ASSERT_EQ(rc, kOpenOk) << where;
        const auto items = ItemsOf(opened);
        EXPECT_TRUE(items == afterItems || (existed && items == beforeItems)) << where;
      }
      // The killed saver's lock died with it: the next save does not wait.
      const auto start = std::chrono::steady_clock::now();
      CheckedSave saver(SystemFileSystem(), SystemRandom(), target);
      SaveCheck check;
      ASSERT_EQ(saver.WriteDocument(now, before.Header(), before.MasterPassword,
                                    TPassList::Items(before), check),
                0)
          << where;
      EXPECT_FALSE(check.changed) << where;
      EXPECT_LT(std::chrono::steady_clock::now() - start,
                std::chrono::milliseconds(kLockWaitMs / 2))
          << where;
    }
    // Kills fell within the save's many steps before one ran to its end.
    EXPECT_GT(killAt, 10);
    RecordProperty(existed ? "steps_existing" : "steps_new", killAt - 1);
  }
}

}  // namespace
}  // namespace kvl
