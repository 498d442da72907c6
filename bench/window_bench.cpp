// How fast the real Korvale.exe answers in its main window on a large document: opening and
// closing it, inserting, undoing, redoing, editing, deleting, a search that finds nothing,
// clearing, and a security check of every item with the shipped Dict.dll. Each response is timed
// from the moment the action is posted (or OK is pressed in its dialog) until Korvale answers a
// message again and shows the result, repeated a few times; the table gives the median and the
// slowest time of each. The same run times a small document too and prints how the large one
// compares: a response to one item should cost the same whatever the document's size, and
// emptying the tree no more than filling it.
//
//   kvl_window_bench.exe [ITEMS [ROUNDS]]      (defaults: 10000 items, 5 rounds)
//
// Runs on a display under Wine (scripts/bench.sh --window) and uses Korvale's registry key, which
// it deletes at the end.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/action_table.h"
#include "bench_items.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
#include "plugins/plugin_ids.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

using Clock = std::chrono::steady_clock;

// Beyond this a response counts as a pause the user notices.
constexpr double kNoticeableMs = 100;
constexpr auto kGiveUp = 60s;
// The small document the large one is compared with.
constexpr int kSmallItems = 50;
const std::string kPassword = "a reasonably long master password";
// The items hold no tilde: a search for this reads every one of them.
const std::string kAbsent = "~no item holds this~";

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what);
}

// Items changed today, so that opening shows no reminder of old passwords.
void WriteDocument(const std::string& path, int items) {
  TPassList list;
  list.UserName = "Ada Writer";
  list.MasterPassword = kPassword;
  std::mt19937 rng(static_cast<std::uint32_t>(items));
  std::vector<TPassItem> batch;
  for (int i = 0; i < items; ++i) {
    batch.push_back(bench::RandomItem(rng));
    batch.back().Modified = Today();
  }
  list.AddItems(std::move(batch));
  if (list.SaveFile(path) != 0) Fail("cannot write " + path);
}

class Bench {
 public:
  Bench(std::string document, int items) : document_(std::move(document)), items_(items) {}

  // Starts Korvale with the document and times the open from OK in the password dialog until
  // the tree holds every item.
  void Open() {
    if (!korvale_.Start(WindowsPath(KVL_KORVALE_EXE), "\"" + document_ + "\"")) {
      Fail("Korvale.exe did not start");
    }
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}}, kGiveUp);
    if (main_ == nullptr) Fail("the main window did not appear");
    tree_ = Child(main_, IDC_MAIN_TREE);
    title_ = Child(main_, IDC_TXT_TITLE);
    HWND dialog = WaitForDialog("Open");
    SetText(Child(dialog, IDC_OPEN_PASS), kPassword);
    Time(
        "open", [&] { Click(Child(dialog, IDOK)); }, [&] { return Items() == items_; });
  }

  // Closes the unchanged document: the tree goes back to its document node alone.
  void Close() {
    Time(
        "close", [&] { Run(Action::Close); }, [&] { return Items() == 0 && Text(title_).empty(); });
  }

  void Kill() { korvale_.Kill(); }

  void Quit() {
    Run(Action::Quit);
    if (!korvale_.WaitForExit(kGiveUp)) Fail("Korvale did not end");
  }

  // Every item checked by every plug-in (Dict.dll alone), from OK until the pictures show.
  void CheckAll() {
    Settle([&] {
      PressKey(tree_, VK_HOME);
      return Text(title_).empty();
    });
    Run(Action::Security);
    HWND check = WaitForDialog("Password Security Check");
    ::SendMessageA(Child(check, IDC_CHECK_ITEM_ALL), BM_CLICK, 0, 0);
    Time(
        "security check", [&] { Click(Child(check, IDOK)); }, [&] { return !::IsWindow(check); });
  }

  // The median of a response; 0 when it was not timed.
  double MedianOf(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0 : Median(found->second);
  }

  // One round of item actions; the document holds as many items afterwards as before.
  void ChangeItems(int round) {
    Time(
        "insert: dialog", [&] { Run(Action::Insert); },
        [&] { return FindDialog("Insert an item") != nullptr; });
    HWND insert = FindDialog("Insert an item");
    SetText(Child(insert, IDC_ITEM_TITLE), "Bench insert " + std::to_string(round));
    SetText(Child(insert, IDC_ITEM_PASS), "pw");
    Time(
        "insert", [&] { Click(Child(insert, IDOK)); },
        [&] { return !::IsWindow(insert) && Items() == items_ + 1; });
    Time(
        "undo", [&] { Run(Action::Undo); }, [&] { return Items() == items_; });
    Time(
        "redo", [&] { Run(Action::Redo); }, [&] { return Items() == items_ + 1; });

    // Edit the first item; it stays selected, so the title field shows its new title.
    Settle([&] {
      PressKey(tree_, VK_HOME);
      PressKey(tree_, VK_DOWN);
      return !Text(title_).empty();
    });
    Time(
        "edit: dialog", [&] { Run(Action::Edit); },
        [&] { return FindDialog("Edit the item") != nullptr; });
    HWND edit = FindDialog("Edit the item");
    const std::string edited = "Bench edit " + std::to_string(round);
    SetText(Child(edit, IDC_ITEM_TITLE), edited);
    Time(
        "edit", [&] { Click(Child(edit, IDOK)); },
        [&] { return !::IsWindow(edit) && Text(title_) == edited; });

    Time(
        "delete: question", [&] { Run(Action::Delete); },
        [&] { return FindDialog("Question") != nullptr; });
    HWND question = FindDialog("Question");
    Time(
        "delete",
        [&] {
          Answer({question, {}, {}}, IDYES);
        },
        [&] { return !::IsWindow(question) && Items() == items_; });
  }

  // Clear removes every node; its undo brings them all back.
  void ClearAndUndo() {
    Run(Action::Clear);
    Settle([&] { return FindDialog("Warning") != nullptr; });
    HWND question = FindDialog("Warning");
    Time(
        "clear",
        [&] {
          Answer({question, {}, {}}, IDYES);
        },
        [&] { return !::IsWindow(question) && Items() == 0; });
    Time(
        "undo clear", [&] { Run(Action::Undo); }, [&] { return Items() == items_; });
  }

  // Searches from the root, so that one pass reads every item and finds none.
  void SearchNothing() {
    Settle([&] {
      PressKey(tree_, VK_HOME);
      return Text(title_).empty();
    });
    SetText(Child(main_, IDC_TXT_FIND), kAbsent);
    Time(
        "search, nothing found", [&] { Run(Action::Find); },
        [&] { return FindDialog("Hint") != nullptr; });
    auto box = WaitForMessageBox({korvale_.Id(), "#32770", "", {}});
    if (!box || box->text != "No item matches!") Fail("the search did not report no match");
    Answer(*box, IDOK);
    Settle([&] { return !::IsWindow(box->window); });
  }

  // The median and the slowest time of each response, the slowest response marked.
  void Print() const {
    if (times_.empty()) return;
    std::string slowest;
    for (const auto& [name, times] : times_) {
      if (slowest.empty() || Median(times) > Median(times_.at(slowest))) slowest = name;
    }
    std::printf("Korvale's main window, %d items (times in ms)\n", items_);
    std::printf("%-24s %5s %9s %9s\n", "response", "runs", "median", "max");
    bool paused = false;
    for (const std::string& name : order_) {
      const std::vector<double>& times = times_.at(name);
      const double max = *std::max_element(times.begin(), times.end());
      paused = paused || max > kNoticeableMs;
      std::printf("%-24s %5zu %9.1f %9.1f%s%s\n", name.c_str(), times.size(), Median(times), max,
                  max > kNoticeableMs ? "  pause" : "", name == slowest ? "  <- slowest" : "");
    }
    std::printf("%s (a response over %.0f ms is a noticeable pause)\n",
                paused ? "Some responses pause" : "No response pauses", kNoticeableMs);
  }

 private:
  static double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    const std::size_t n = times.size();
    return n % 2 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2;
  }

  void Run(Action action) {
    ::PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(CommandOf(action)), 0);
  }

  // The tree's items, the document's root not counted.
  int Items() const { return static_cast<int>(TreeView_GetCount(tree_)) - 1; }

  HWND FindDialog(const char* caption) const {
    return FindWindowWhere({korvale_.Id(), "#32770", caption, {}});
  }

  HWND WaitForDialog(const char* caption) const {
    HWND dialog = WaitForWindow({korvale_.Id(), "#32770", caption, {}}, kGiveUp);
    if (dialog == nullptr) Fail(std::string("no dialog \"") + caption + "\"");
    return dialog;
  }

  // Untimed preparation.
  static void Settle(const std::function<bool()>& condition) {
    if (!WaitUntil(condition, kGiveUp)) Fail("Korvale did not get ready for the next step");
  }

  // Korvale's thread does not answer while it works on a message: the response ends at the
  // first answer after the result shows (a dialog can answer while its owner still works).
  void Time(const std::string& name, const std::function<void()>& act,
            const std::function<bool()>& done) {
    const auto answer = [&] {
      DWORD_PTR ignored = 0;
      if (::SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL,
                                static_cast<UINT>(std::chrono::milliseconds(kGiveUp).count()),
                                &ignored) == 0) {
        Fail("Korvale stopped answering during " + name);
      }
    };
    const auto start = Clock::now();
    act();
    for (;;) {
      answer();
      if (done()) break;
      if (Clock::now() - start > kGiveUp) Fail("no result of " + name);
      std::this_thread::sleep_for(1ms);
    }
    answer();
    const std::chrono::duration<double, std::milli> took = Clock::now() - start;
    if (!times_.count(name)) order_.push_back(name);
    times_[name].push_back(took.count());
  }

  std::string document_;
  int items_;
  Program korvale_;
  HWND main_ = nullptr;
  HWND tree_ = nullptr;
  HWND title_ = nullptr;
  std::vector<std::string> order_;
  std::map<std::string, std::vector<double>> times_;
};

}  // namespace
}  // namespace kvl::e2e

namespace kvl::e2e {
namespace {

// Runs every response on a document of that many items; false when a step failed (what was
// measured before it is still printed).
bool RunBench(Bench& bench, int rounds, bool check) {
  try {
    for (int i = 0; i < rounds; ++i) {
      bench.Open();
      if (i + 1 == rounds) break;
      bench.Close();
      bench.Quit();
    }
    for (int i = 0; i < rounds; ++i) bench.ChangeItems(i);
    for (int i = 0; i < rounds; ++i) bench.SearchNothing();
    for (int i = 0; i < rounds; ++i) bench.ClearAndUndo();
    if (check) {
      for (int i = 0; i < std::min(rounds, 3); ++i) bench.CheckAll();
    }
    // The document is changed by now: quitting would ask to save it.
    bench.Kill();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window bench: %s\n", e.what());
    bench.Kill();
    bench.Print();
    return false;
  }
  bench.Print();
  return true;
}

// How the large document's responses compare with the small one's and with its own opening.
void PrintRatios(const Bench& small, const Bench& large, int smallItems, int largeItems) {
  struct Goal {
    const char* name;
    const Bench& base;
    const char* baseName;
    double limit;
  };
  const Goal goals[] = {
      {"insert", small, "insert", 1.5}, {"edit", small, "edit", 1.5},
      {"delete", small, "delete", 1.5}, {"undo", small, "undo", 1.5},
      {"redo", small, "redo", 1.5},     {"clear", large, "open", 1.0},
      {"close", large, "open", 1.0},    {"security check", large, "open", 2.0},
  };
  std::printf("\n%d items against %d (ratios of medians)\n", largeItems, smallItems);
  std::printf("%-16s %-18s %7s %6s\n", "response", "against", "ratio", "goal");
  bool met = true;
  for (const Goal& goal : goals) {
    const double value = large.MedianOf(goal.name);
    const double base = goal.base.MedianOf(goal.baseName);
    if (value <= 0 || base <= 0) continue;
    const double ratio = value / base;
    met = met && ratio <= goal.limit;
    const std::string against = std::string(goal.baseName) + " at " +
                                std::to_string(&goal.base == &small ? smallItems : largeItems);
    std::printf("%-16s %-18s %7.2f %6.1f%s\n", goal.name, against.c_str(), ratio, goal.limit,
                ratio <= goal.limit ? "" : "  missed");
  }
  std::printf("%s\n", met ? "Every goal met" : "Some goals missed");
}

}  // namespace
}  // namespace kvl::e2e

int main(int argc, char** argv) {
  using namespace kvl;
  const int items = argc > 1 ? std::atoi(argv[1]) : 10000;
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
  if (items < 1 || rounds < 1) {
    std::fprintf(stderr, "usage: kvl_window_bench [ITEMS [ROUNDS]]\n");
    return 2;
  }
  RegistryStore registry(HKEY_CURRENT_USER);
  registry.DeleteKeyTree(kProgramKey);
  // The shipped plug-in, where the build put it beside Korvale.exe.
  const std::string dict = (std::filesystem::path(e2e::WindowsPath(KVL_KORVALE_EXE)).parent_path() /
                            "Plugins" / "Dict.dll")
                               .string();
  const bool check = std::filesystem::exists(dict);
  {
    auto settings = registry.OpenKey(kSettingsKey, true);
    settings->WriteNumber("ShowWelcome", 0);
    settings->WriteNumber("AutoBack", 0);
    auto plugins = registry.OpenKey(kPluginsKey, true);
    if (check) plugins->WriteText("0", dict);
    plugins->WriteNumber("Count", check ? 1 : 0);
  }
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / "kvl-window-bench";
  std::filesystem::create_directories(folder);

  bool ok = true;
  {
    const std::string smallDocument = (folder / "small.kvl").string();
    const std::string largeDocument = (folder / "large.kvl").string();
    e2e::WriteDocument(smallDocument, e2e::kSmallItems);
    e2e::WriteDocument(largeDocument, items);
    e2e::Bench small(smallDocument, e2e::kSmallItems);
    e2e::Bench large(largeDocument, items);
    ok = e2e::RunBench(small, rounds, check);
    std::printf("\n");
    ok = e2e::RunBench(large, rounds, check) && ok;
    e2e::PrintRatios(small, large, e2e::kSmallItems, items);
  }
  // Korvale has ended by now: the benches' destructors killed it.
  registry.DeleteKeyTree(kProgramKey);
  std::filesystem::remove_all(folder);
  return ok ? 0 : 1;
}
