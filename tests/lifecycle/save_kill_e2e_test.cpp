// Korvale.exe killed at random moments while it saves a large document, under Wine: afterwards the
// document must be the file from before the save or the file saved, whole either way, and whatever
// the kill left beside it must not stop a later save. Korvale saves the document as it opened it
// (a change per start would double the test's time), so the file's identity tells old from new;
// the last save, after all the kills, saves a change. Classic documents first, then a few rounds
// over a strong one.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/action_table.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "support/items.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kItems = 10000;
constexpr char kPassword[] = "kill me softly";

// Titles numbered with leading zeros, so that title order is number order; texts of varied
// lengths, so that items take one to four blocks.
std::vector<TPassItem> ManyItems() {
  std::vector<TPassItem> items;
  char title[16];
  for (int i = 0; i < kItems; ++i) {
    std::snprintf(title, sizeof title, "Item %05d", i);
    items.push_back(test::MakeItem(title, "user" + std::to_string(i),
                                   std::string(8 + i % 20, static_cast<char>('a' + i % 26)),
                                   std::string(static_cast<std::size_t>(i % 90), 'c'), Today()));
  }
  return items;
}

class SaveKillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    registry_.OpenKey(kPluginsKey, true)->WriteNumber("Count", 0);
    // Backups would only add writes of other files after the save.
    registry_.OpenKey(kSettingsKey, true)->WriteNumber("AutoBack", 0);
    folder_ = fs::temp_directory_path() / "kvl-save-kill";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    doc_ = (folder_ / "many.kvl").string();
  }
  void TearDown() override {
    korvale_.Kill();
    registry_.DeleteKeyTree(kProgramKey);
    fs::remove_all(folder_);
  }

  // Starts Korvale with the document, gives the password and waits until the items are shown.
  void StartAndOpen() {
    ASSERT_TRUE(korvale_.Start(WindowsPath(KVL_KORVALE_EXE), "\"" + doc_ + "\""));
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}});
    ASSERT_NE(main_, nullptr) << "the main window did not appear";
    HWND dialog = WaitForWindow({korvale_.Id(), "#32770", "Open", {}}, 60s);
    ASSERT_NE(dialog, nullptr) << "no password was asked for";
    SetText(Child(dialog, IDC_OPEN_PASS), kPassword);
    Click(Child(dialog, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 60s));
    WaitIdle();
  }

  // Returns once Korvale's window thread has finished what it was doing: a sent message is only
  // answered between handlers.
  void WaitIdle() {
    DWORD_PTR result = 0;
    ASSERT_NE(::SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result), 0)
        << "Korvale does not answer";
  }

  void Run(Action action) {
    ::PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(CommandOf(action)), 0);
  }

  // Deletes the first item through the tree and the action, as a user would.
  void DeleteFirstItem(const std::string& title) {
    HWND tree = Child(main_, IDC_MAIN_TREE);
    HWND shown = Child(main_, IDC_TXT_TITLE);
    ASSERT_TRUE(WaitUntil(
        [&] {
          PressKey(tree, VK_HOME);
          PressKey(tree, VK_DOWN);
          return Text(shown) == title;
        },
        30s))
        << "the first item is not " << title;
    Run(Action::Delete);
    auto box = WaitForMessageBox({korvale_.Id(), "#32770", "", {}}, 30s);
    ASSERT_TRUE(box.has_value()) << "Delete did not ask";
    Answer(*box, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }, 30s));
    WaitIdle();
  }

  // Files beside the document other than the document itself.
  std::vector<fs::path> Leftovers() const {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      if (entry.path() != fs::path(doc_)) found.push_back(entry.path());
    }
    return found;
  }

  // The document opens with exactly these items.
  bool OpensWith(const std::vector<TPassItem>& expected) const {
    TPassList list;
    list.MasterPassword = kPassword;
    return list.OpenFile(doc_) == kOpenOk && test::ItemsOf(list) == expected;
  }

  // The file's identity: a save renames a new file over the document, so it changes with every
  // finished save however close two saves come. 0 while the file cannot be looked at.
  std::uint64_t FileId() const {
    win::UniqueHandle file(::CreateFileA(doc_.c_str(), 0,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!file || !::GetFileInformationByHandle(file.get(), &info)) return 0;
    return std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  }

  // When a save's temporary file appeared and when it went (renamed over the document), in
  // milliseconds from the posted action. Watched from the folder's listing, every millisecond: a
  // file held open by the test could make the rename wait, and a busier watch would slow the save.
  struct SaveTimes {
    double created = -1;
    double replaced = -1;
  };
  SaveTimes TimedSave() {
    const std::uint64_t before = FileId();
    const std::size_t left = Leftovers().size();
    SaveTimes times;
    const auto start = Clock::now();
    auto since = [&] {
      return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    Run(Action::Save);
    for (int polls = 1; since() < 60000; ++polls) {
      const std::size_t now = Leftovers().size();
      if (times.created < 0 && now > left) times.created = since();
      if (times.created >= 0 && now == left) {
        times.replaced = since();
        break;
      }
      // A quick save can come and go between two listings; now and then the document itself
      // tells whether it was replaced unseen (its window is then taken as this moment).
      if (times.created < 0 && polls % 25 == 0 && FileId() != before) {
        times.created = times.replaced = since();
        break;
      }
      std::this_thread::sleep_for(1ms);
    }
    EXPECT_GE(times.replaced, 0) << "the save did not finish";
    EXPECT_NE(FileId(), before) << "the document was not replaced";
    return times;
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  fs::path folder_;
  std::string doc_;
  Program korvale_;
  HWND main_ = nullptr;
};

// The rounds of kills over the document in one format: a few over a strong document show that
// its write holds as well. That document has the cheapest derivation costs Korvale keeps when it
// saves (half the defaults' work, in one pass over four lanes; cheaper ones it would re-key with
// costs fitted to the machine): with those a save spends over half a second, varying by more than
// the write takes, on the key before it writes anything, and a kill aimed at the write would miss
// it.
struct Rounds {
  DocumentFormat format;
  int kills;   // at least
  int inside;  // kills inside a write wanted, while no more than `most` kills have been made
  int most;
};
constexpr Rounds kRounds[] = {{DocumentFormat::kClassic, 30, 5, 90},
                              {DocumentFormat::kStrong, 4, 1, 60}};
// Memory x passes at half the defaults', so not re-keyed, derived as fast as such costs allow.
constexpr crypto::Argon2Costs kKeptCosts = {
    1, kDefaultStrongCosts.memoryKiB* kDefaultStrongCosts.passes / 2, 4};

TEST_F(SaveKillTest, AKilledSaveLeavesTheOldOrTheNewDocument) {
  const std::vector<TPassItem> items = ManyItems();
  std::mt19937 random(20261215);
  for (const Rounds& r : kRounds) {
    const char* format = r.format == DocumentFormat::kStrong ? "strong" : "classic";
    SCOPED_TRACE(format);
    {
      TPassList list;
      list.UserName = "Killer";
      list.MasterPassword = kPassword;
      list.Format = r.format;
      list.StrongCosts = kKeptCosts;
      list.AddItems(std::vector<TPassItem>(items));
      ASSERT_EQ(list.SaveFile(doc_), 0);
    }

    // When the write of a save starts and ends here, first as watched; every kill then narrows
    // it (a kill after the save shows it ended sooner, one before the write that it started
    // later). Half the kills fall anywhere from the posted action to a little after the save,
    // half inside the write, where a kill could do harm.
    // Each watched save is the first after a start, as every killed one is: the first save of a
    // run takes longer (the cipher's first use among others).
    std::vector<SaveTimes> watched;
    for (int i = 0; i < 3; ++i) {
      StartAndOpen();
      if (HasFatalFailure()) return;
      watched.push_back(TimedSave());
      korvale_.Kill();
    }
    std::sort(watched.begin(), watched.end(),
              [](const SaveTimes& a, const SaveTimes& b) { return a.replaced < b.replaced; });
    SaveTimes write = watched[1];
    std::printf(
        "[ kill     ] a %s save of %d items: temporary file after %.0f ms, replaced after %.0f "
        "ms\n",
        format, kItems, write.created, write.replaced);

    int kills = 0, damaged = 0, before = 0, inside = 0, after = 0;
    // On a quick machine the write is over in a few milliseconds and a kill meant for it often
    // lands beside it: more rounds are made until enough have landed inside.
    while (kills < r.kills || (inside < r.inside && kills < r.most)) {
      StartAndOpen();
      if (HasFatalFailure()) return;
      const std::uint64_t id = FileId();
      const std::size_t left = Leftovers().size();
      const double whole = 1.1 * write.replaced;
      const double delay = kills % 2 == 0 ? std::uniform_real_distribution<double>(0, whole)(random)
                                          : std::uniform_real_distribution<double>(
                                                write.created, write.replaced)(random);

      Run(Action::Save);
      // The moment of the kill is what this test chooses; nothing is being waited for.
      std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(delay));
      korvale_.Kill();
      ++kills;

      // A temporary file left behind: killed in the write; a new file: killed after the save.
      if (!OpensWith(items)) {
        ++damaged;
        break;
      }
      if (Leftovers().size() > left) {
        ++inside;
      } else if (FileId() != id) {
        ++after;
        if (delay < write.replaced) write.replaced = delay;
        // Timing varies from save to save: keep a window to aim at.
        if (write.created >= write.replaced) write.created = write.replaced / 2;
      } else {
        ++before;
        if (delay > write.created) write.created = delay;
        // Nothing written yet when the watched saves were over: a save just after the start
        // can take longer, and the window moves on.
        if (write.created >= write.replaced) write.replaced = 1.5 * write.created + 1;
      }
    }
    std::printf(
        "[ kill     ] %s: kills %d, damaged documents %d (%d before the write, %d inside it, %d "
        "after the save; %zu temporary files left)\n",
        format, kills, damaged, before, inside, after, Leftovers().size());
    EXPECT_GE(kills, r.kills);
    EXPECT_EQ(damaged, 0);
    // A strong save's write is the classic one's, after a derivation that varies by more than the
    // write takes: a kill inside it is aimed at, but only the classic rounds must land one.
    if (r.format == DocumentFormat::kClassic) {
      EXPECT_GE(inside, 1) << "no kill landed inside a write";
    }
    if (HasFailure()) return;
  }

  // The document (of the last rounds' format) still opens in Korvale, and a save beside what the
  // kills left succeeds and keeps the format.
  StartAndOpen();
  DeleteFirstItem(items.front().Title);
  EXPECT_GE(TimedSave().replaced, 0);
  Run(Action::Quit);
  ASSERT_TRUE(korvale_.WaitForExit(30s).has_value()) << "Korvale did not end";
  EXPECT_TRUE(OpensWith({items.begin() + 1, items.end()}));
  TPassList saved;
  saved.MasterPassword = kPassword;
  ASSERT_EQ(saved.OpenFile(doc_), kOpenOk);
  EXPECT_EQ(saved.Format, kRounds[std::size(kRounds) - 1].format);
}

}  // namespace
}  // namespace kvl::e2e
