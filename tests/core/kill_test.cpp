// A process killed in the middle of a save: the document on disk must then open as either the
// document before the save or the one being saved, whatever moment the kill hit.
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

#include "core/dates.h"
#include "core/pass_list.h"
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

}  // namespace
}  // namespace kvl
