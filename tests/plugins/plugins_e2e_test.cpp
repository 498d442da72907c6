// Korvale.exe with security plug-ins, driven through its windows under Wine: start-up loading
// with its messages, plug-ins that fault at start-up and during a check, the check's marks and
// pictures, the report, and an edit that empties it. The test plug-in plays its parts by file
// name (tests/plugins/test_plugin.cpp).
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "app/action_table.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
#include "options/option_ids.h"
#include "plugins/plugin_ids.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "support/items.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

const char* const kFaults[] = {"av", "div", "stack", "throw", "abort", "exit", "hang"};

std::string FaultText(const std::string& name) {
  return "The plug-in \"" + name +
         "\" stopped working and has been closed.\nIt counts as not initialized until you "
         "initialize it again in Options.";
}

// How long a program start, a new window or an ending may take on a busy machine: waits return
// as soon as what they wait for holds, so a long limit costs nothing when all is well.
constexpr auto kSlow = 60s;
constexpr char kLoadingCaption[] = "Initializing plug-ins";
constexpr char kDictName[] = "Dictionary and pattern check";

// The rows of a list box in another process. Across processes Wine hands a list's text over in
// UTF-16 only.
std::vector<std::string> ListRows(HWND list) {
  std::vector<std::string> rows;
  const auto count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[512] = {};
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    char ansi[512] = {};
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
    rows.emplace_back(ansi);
  }
  return rows;
}

// Watches for the loading window from a thread of its own while it lives. The window may show
// only for a moment, and its program is busy meanwhile, so the watch sends it no messages: it
// finds the window by class and caption and reads the line's text as the system keeps it.
class LoadingWatch {
 public:
  LoadingWatch() : thread_([this] { Run(); }) {}
  ~LoadingWatch() {
    stop_ = true;
    thread_.join();
  }
  LoadingWatch(const LoadingWatch&) = delete;
  LoadingWatch& operator=(const LoadingWatch&) = delete;

  int Shown() const { return shown_; }
  bool Showing() const { return showing_; }
  std::set<std::string> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  void Run() {
    while (!stop_) {
      HWND window = ::FindWindowExA(nullptr, nullptr, "#32770", kLoadingCaption);
      const bool visible = window != nullptr && ::IsWindowVisible(window);
      if (visible && !showing_) ++shown_;
      showing_ = visible;
      if (visible) {
        wchar_t text[256] = {};
        ::InternalGetWindowText(::GetDlgItem(window, IDC_LOADING_HINT), text, 256);
        char ansi[256] = {};
        ::WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
        std::lock_guard lock(mutex_);
        if (ansi[0] != '\0') lines_.insert(ansi);
      }
      std::this_thread::sleep_for(1ms);
    }
  }

  std::atomic<bool> stop_{false};
  std::atomic<bool> showing_{false};
  std::atomic<int> shown_{0};
  mutable std::mutex mutex_;
  std::set<std::string> lines_;
  std::thread thread_;
};

class PluginsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    folder_ = fs::temp_directory_path() / "kvl-plugins-e2e";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    auto settings = registry_.OpenKey(kSettingsKey, true);
    settings->WriteNumber("ShowWelcome", 0);
    settings->WriteNumber("AutoBack", 0);
  }
  void TearDown() override {
    korvale_.Kill();
    registry_.DeleteKeyTree(kProgramKey);
    fs::remove_all(folder_);
  }

  // The test plug-in under each name, installed in that order.
  void Install(const std::vector<std::string>& names) {
    auto key = registry_.OpenKey(kPluginsKey, true);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const bool three = names[i] == "three";
      const fs::path path = folder_ / (names[i] + ".dll");
      fs::copy_file(WindowsPath(three ? KVL_TEST_PLUGIN_THREE : KVL_TEST_PLUGIN), path,
                    fs::copy_options::overwrite_existing);
      key->WriteText(std::to_string(i), path.string());
    }
    key->WriteNumber("Count", static_cast<std::int32_t>(names.size()));
  }

  // A document of Anna's: titles with their passwords.
  std::string MakeDocument(const std::vector<std::pair<std::string, std::string>>& items) {
    TPassList list;
    list.UserName = "Anna";
    list.MasterPassword = "secret";
    for (const auto& [title, password] : items) {
      TPassItem item;
      item.Title = title;
      item.Password = password;
      item.Modified = Today();
      list.AddItem(item);
    }
    const std::string path = (folder_ / "doc.kvl").string();
    EXPECT_EQ(list.SaveFile(path), 0);
    return path;
  }

  void Start(const std::string& arguments = {}) {
    ASSERT_TRUE(korvale_.Start(WindowsPath(KVL_KORVALE_EXE), arguments));
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}}, kSlow);
    ASSERT_NE(main_, nullptr);
  }

  // Answers every message box (Yes to questions) until a window captioned caption shows;
  // returns the boxes seen, as "caption|text".
  std::vector<std::string> AnswerBoxesUntil(const char* caption) {
    std::vector<std::string> seen;
    std::vector<HWND> loading;
    HWND target = nullptr;
    WaitUntil(
        [&] {
          target = FindWindowWhere({korvale_.Id(), "#32770", caption, {}});
          if (target != nullptr) return true;
          if (auto box = WaitForMessageBox({korvale_.Id(), "#32770", "", loading}, 200ms)) {
            if (box->caption == caption) {
              target = box->window;
              return true;
            }
            if (box->caption == kLoadingCaption) {
              loading.push_back(box->window);
              return false;
            }
            seen.push_back(box->caption + "|" + box->text);
            Answer(*box, box->caption == "Question" ? IDYES : IDOK);
            WaitUntil([&] { return !::IsWindow(box->window); });
          }
          return false;
        },
        kSlow);
    EXPECT_NE(target, nullptr) << caption;
    return seen;
  }

  void EnterPassword() {
    HWND dialog = FindWindowWhere({korvale_.Id(), "#32770", "Open", {}});
    ASSERT_NE(dialog, nullptr);
    SetText(Child(dialog, IDC_OPEN_PASS), "secret");
    Click(Child(dialog, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  }

  void Run(Action action) {
    ::PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(CommandOf(action)), 0);
  }

  // Selects the item at position (1-based) in the tree and waits until its fields show it.
  void SelectItem(int position, const std::string& title) {
    HWND tree = Child(main_, IDC_MAIN_TREE);
    ASSERT_TRUE(WaitUntil([&] {
      PressKey(tree, VK_HOME);
      for (int i = 0; i < position; ++i) PressKey(tree, VK_DOWN);
      return WaitUntil([&] { return Text(Child(main_, IDC_TXT_TITLE)) == title; }, 1s);
    }));
  }

  // The picture of every item node, read from inside Korvale (a tree item lives there).
  std::vector<int> Pictures() {
    HWND tree = Child(main_, IDC_MAIN_TREE);
    win::UniqueHandle process(::OpenProcess(
        PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, korvale_.Id()));
    void* remote = ::VirtualAllocEx(process.get(), nullptr, sizeof(TVITEMA),
                                    MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    std::vector<int> pictures;
    const auto root =
        reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    auto node = reinterpret_cast<HTREEITEM>(
        ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(root)));
    while (node != nullptr) {
      TVITEMA item{};
      item.mask = TVIF_IMAGE;
      item.hItem = node;
      ::WriteProcessMemory(process.get(), remote, &item, sizeof item, nullptr);
      ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote));
      ::ReadProcessMemory(process.get(), remote, &item, sizeof item, nullptr);
      pictures.push_back(item.iImage);
      node = reinterpret_cast<HTREEITEM>(
          ::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(node)));
    }
    ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    return pictures;
  }

  // Runs the check on all items with all initialised plug-ins; the boxes it showed.
  std::vector<std::string> CheckAll(std::vector<std::string> expectedRows) {
    Run(Action::Security);
    HWND check = WaitForWindow({korvale_.Id(), "#32770", "Password Security Check", {}}, kSlow);
    EXPECT_NE(check, nullptr);
    if (check == nullptr) return {};
    EXPECT_EQ(ListRows(Child(check, IDC_CHECK_TOOLS)), expectedRows);
    EXPECT_TRUE(IsChecked(Child(check, IDC_CHECK_TOOL_ALL)));
    ::SendMessageA(Child(check, IDC_CHECK_ITEM_ALL), BM_CLICK, 0, 0);
    EXPECT_FALSE(IsEnabled(Child(check, IDC_CHECK_ITEMS)));
    Click(Child(check, IDOK));
    std::vector<std::string> seen;
    EXPECT_TRUE(WaitUntil(
        [&] {
          if (!::IsWindow(check)) return true;
          if (auto box = WaitForMessageBox({korvale_.Id(), "#32770", "", {check}}, 200ms)) {
            seen.push_back(box->caption + "|" + box->text);
            Answer(*box, IDOK);
            WaitUntil([&] { return !::IsWindow(box->window); });
          }
          return false;
        },
        kSlow));
    return seen;
  }

  // Deletes the item at position: an unsaved change.
  void DeleteItem(int position, const std::string& title) {
    SelectItem(position, title);
    Run(Action::Delete);
    auto box = WaitForMessageBox({korvale_.Id(), "#32770", "", {}});
    ASSERT_TRUE(box.has_value());
    Answer(*box, IDYES);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }));
  }

  // Saves and waits until the file changed; then quits.
  void SaveAndQuit(const std::string& doc) {
    const auto written = fs::last_write_time(doc) - std::chrono::hours(1);
    fs::last_write_time(doc, written);
    Run(Action::Save);
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(doc) != written; }));
    Run(Action::Quit);
    ASSERT_TRUE(korvale_.WaitForExit(kSlow).has_value());
  }

  // The Options dialog on its Security page, turned to with the arrow keys on its page buttons.
  HWND OpenSecurityPage() {
    Run(Action::Option);
    HWND options = WaitForWindow({korvale_.Id(), "#32770", "Options", {}}, kSlow);
    EXPECT_NE(options, nullptr);
    if (options == nullptr) return nullptr;
    HWND pages = Child(options, IDC_OPT_PAGES);
    EXPECT_TRUE(WaitUntil([&] {
      if (::SendMessageA(pages, TCM_GETCURSEL, 0, 0) == 3) return true;
      PressKey(pages, VK_RIGHT);
      return false;
    }));
    return options;
  }

  // The next message box of Korvale's, passing over the loading window and the known windows.
  std::optional<MessageBoxSeen> NextBox(std::vector<HWND> known) {
    for (;;) {
      auto box = WaitForMessageBox({korvale_.Id(), "#32770", "", known}, 20s);
      // Known by its line, not its caption: reading a caption waits for the program, which is
      // busy while the loading window shows.
      // The loading window may also be gone by the time it is looked at: then its text tells it.
      const bool loading = box && (::GetDlgItem(box->window, IDC_LOADING_HINT) != nullptr ||
                                   !::IsWindow(box->window) || box->text == "Initializing...");
      if (!loading) return box;
      known.push_back(box->window);
    }
  }

  // Selects a row of the plug-in list as a click does.
  static void SelectRow(HWND options, int row) {
    HWND list = Child(options, IDC_OPT_PLUGINS);
    ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
    ::PostMessageA(options, WM_COMMAND, MAKEWPARAM(IDC_OPT_PLUGINS, LBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(list));
  }

  // Which of the four links (Install, Uninstall, Configure, Initialize) can be clicked, once
  // they agree with the list's selection.
  static bool LinksFollow(HWND options, bool selected) {
    return WaitUntil([&] {
      if (!IsEnabled(Child(options, IDC_OPT_INSTALL))) return false;
      for (int id : {IDC_OPT_UNINSTALL, IDC_OPT_CONFIG, IDC_OPT_ACTIVE}) {
        if (IsEnabled(Child(options, id)) != selected) return false;
      }
      return true;
    });
  }

  static std::vector<std::string> SavedTitles(const std::string& doc) {
    TPassList list;
    list.MasterPassword = "secret";
    EXPECT_EQ(list.OpenFile(doc), kOpenOk);
    return test::TitlesOf(list);
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  fs::path folder_;
  Program korvale_;
  HWND main_ = nullptr;
};

TEST_F(PluginsTest, FirstStartWithoutDictReportsItOnceAndSavesAnEmptyList) {
  registry_.DeleteKeyTree(kProgramKey);
  const fs::path programFolder = fs::path(WindowsPath(KVL_KORVALE_EXE)).parent_path();
  const fs::path dict = programFolder / "Plugins" / "Dict.dll";
  const fs::path aside = programFolder / "Plugins" / "Dict.dll.aside";
  if (fs::exists(dict)) fs::rename(dict, aside);
  Start();
  const std::vector<std::string> seen = AnswerBoxesUntil("Welcome!");
  if (fs::exists(aside)) fs::rename(aside, dict);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "Hint|The plug-in \"" + (programFolder / "Plugins" / "Dict.dll").string() +
                         "\" was invalid. Please ensure that the file still exists and has not "
                         "been broken.\nThis plug-in will be uninstalled immediately.");
  HWND welcome = FindWindowWhere({korvale_.Id(), "#32770", "Welcome!", {}});
  Click(Child(welcome, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(welcome); }));
  Run(Action::Quit);
  ASSERT_TRUE(korvale_.WaitForExit(kSlow).has_value());
  EXPECT_EQ(registry_.OpenKey(kPluginsKey, false)->ReadNumber("Count"), 0);
}

// A first start loads the shipped Dict.dll behind the loading window and initialises it. On the
// Options dialog's Security page a test plug-in is then installed through the open dialog and
// initialised, the links following the list's selection; the installed plug-in outlives a
// Cancel and is saved at quit.
TEST_F(PluginsTest, FirstStartWithDictThenInstallAndInitializeOnTheSecurityPage) {
  // No plug-ins in the registry yet (see SetUp): the table starts with Dict.dll alone.
  std::optional<LoadingWatch> watch(std::in_place);
  Start();
  ASSERT_TRUE(WaitUntil([&] { return watch->Shown() > 0 && !watch->Showing(); }, kSlow))
      << "the loading window never came and went";
  EXPECT_EQ(watch->Shown(), 1);
  const std::set<std::string> allowed = {
      "Initializing...", std::string("Initializing the plug-in \"") + kDictName + "\" ..."};
  for (const std::string& line : watch->Lines()) EXPECT_EQ(allowed.count(line), 1u) << line;
  watch.reset();

  HWND options = OpenSecurityPage();
  ASSERT_NE(options, nullptr);
  HWND list = Child(options, IDC_OPT_PLUGINS);
  EXPECT_EQ(ListRows(list), (std::vector<std::string>{std::string(kDictName) + "(initialized)"}));
  EXPECT_TRUE(LinksFollow(options, false));

  // Install: the open dialog takes the file's full name.
  const fs::path plugin = folder_ / "rate-0.dll";
  fs::copy_file(WindowsPath(KVL_TEST_PLUGIN), plugin);
  ::PostMessageA(Child(options, IDC_OPT_INSTALL), BM_CLICK, 0, 0);
  HWND open = WaitForWindow({korvale_.Id(), "#32770", "Select the plug-in file", {}}, kSlow);
  ASSERT_NE(open, nullptr) << "Install opened no file dialog";
  // The file name box is the dialog's one edit field (inside its combo box).
  HWND fileName = FindChild(open, "Edit", "");
  ASSERT_NE(fileName, nullptr);
  SetText(fileName, plugin.string());
  Click(Child(open, IDOK));
  // The new plug-in is loaded in its helper process first, which may take a while.
  ASSERT_TRUE(WaitUntil([&] { return ListRows(list).size() == 2; }, kSlow));
  EXPECT_EQ(ListRows(list)[1], "rate-0(not initialized)");
  EXPECT_TRUE(LinksFollow(options, false));  // a new row is not selected

  // Initialize the selected plug-in: the success message, then the row says so.
  SelectRow(options, 1);
  EXPECT_TRUE(LinksFollow(options, true));
  ::PostMessageA(Child(options, IDC_OPT_ACTIVE), BM_CLICK, 0, 0);
  auto box = NextBox({options});
  ASSERT_TRUE(box.has_value()) << "no message after Initialize";
  EXPECT_EQ(box->caption, "Hint");
  EXPECT_EQ(box->text, "The plug-in \"rate-0\" was initialized successfully!");
  Answer(*box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }));
  EXPECT_TRUE(WaitUntil([&] { return ListRows(list).at(1) == "rate-0(initialized)"; }));
  EXPECT_TRUE(LinksFollow(options, true));

  // Uninstall Dict.dll: afterwards nothing is selected and the links go off again.
  SelectRow(options, 0);
  ::PostMessageA(Child(options, IDC_OPT_UNINSTALL), BM_CLICK, 0, 0);
  box = NextBox({options});
  ASSERT_TRUE(box.has_value()) << "Uninstall asked nothing";
  EXPECT_EQ(box->caption, "Question");
  Answer(*box, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return ListRows(list).size() == 1; }));
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_TRUE(LinksFollow(options, false));

  Click(Child(options, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(options); }));
  Run(Action::Quit);
  ASSERT_TRUE(korvale_.WaitForExit(kSlow).has_value());
  auto saved = registry_.OpenKey(kPluginsKey, false);
  ASSERT_NE(saved, nullptr);
  EXPECT_EQ(saved->ReadNumber("Count"), 1);
  EXPECT_EQ(saved->ReadText("0"), plugin.string());
}

// Plug-ins that fault in chkInit, one that is no plug-in, and one whose chkInit succeeds only
// after accepted settings: each is reported in turn, then the document opens and can be checked,
// changed and saved.
TEST_F(PluginsTest, StartUpGoesOnPastEveryFault) {
  std::vector<std::string> names;
  for (const char* kind : kFaults) names.push_back(std::string("fault-") + kind + "-init");
  names.insert(names.end(), {"three", "initfail-accept", "rate-0"});
  Install(names);
  const std::string doc = MakeDocument({{"alpha", "90"}, {"beta", "40"}});
  Start("\"" + doc + "\"");
  const std::vector<std::string> seen = AnswerBoxesUntil("Open");
  std::vector<std::string> expected;
  for (const char* kind : kFaults) {
    expected.push_back("Warning|" + FaultText(std::string("fault-") + kind + "-init"));
  }
  expected.push_back("Hint|The plug-in \"" + (folder_ / "three.dll").string() +
                     "\" was invalid. Please ensure that the file still exists and has not been "
                     "broken.\nThis plug-in will be uninstalled immediately.");
  expected.push_back(
      "Question|An error occurred while initializing the plug-in \"initfail-accept\" , Please "
      "check the options of the plug-in.\nYou can't use this plug-in before initializing "
      "it.\nConfigure it now?");
  EXPECT_EQ(seen, expected);
  EnterPassword();
  DeleteItem(1, "alpha");
  EXPECT_TRUE(CheckAll({"initfail-accept", "rate-0"}).empty());
  EXPECT_EQ(Pictures(), (std::vector<int>{1}));  // beta: 40 from both
  SaveAndQuit(doc);
  EXPECT_EQ(SavedTitles(doc), (std::vector<std::string>{"beta"}));
  // The faulting plug-ins stay installed; the invalid one is gone.
  EXPECT_EQ(registry_.OpenKey(kPluginsKey, false)->ReadNumber("Count"), 9);
}

TEST_F(PluginsTest, ACheckGoesOnPastEveryFault) {
  std::vector<std::string> names;
  for (const char* kind : kFaults) names.push_back(std::string("fault-") + kind + "-check");
  names.push_back("rate-0");
  Install(names);
  const std::string doc = MakeDocument({{"alpha", "90"}, {"beta", "40"}, {"gamma", "65"}});
  Start("\"" + doc + "\"");
  EXPECT_EQ(AnswerBoxesUntil("Open"), std::vector<std::string>{});
  EnterPassword();
  DeleteItem(2, "beta");
  std::vector<std::string> rows(names);
  const std::vector<std::string> seen = CheckAll(rows);
  std::vector<std::string> expected;
  for (const char* kind : kFaults) {
    expected.push_back("Warning|" + FaultText(std::string("fault-") + kind + "-check"));
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(Pictures(), (std::vector<int>{3, 2}));  // alpha 90, gamma 65
  SaveAndQuit(doc);
  EXPECT_EQ(SavedTitles(doc), (std::vector<std::string>{"alpha", "gamma"}));
}

TEST_F(PluginsTest, MarksPicturesReportAndAnEditThatEmptiesIt) {
  Install({"rate-0", "rate-1"});
  const std::string doc =
      MakeDocument({{"A", "50/71"}, {"B", "10/20"}, {"C", "90/80"}, {"D", "75"}, {"E", "30/30"}});
  Start("\"" + doc + "\"");
  EXPECT_EQ(AnswerBoxesUntil("Open"), std::vector<std::string>{});
  EnterPassword();
  ASSERT_TRUE(WaitUntil([&] { return Pictures().size() == 5; }));
  EXPECT_EQ(Pictures(), (std::vector<int>{0, 0, 0, 0, 0}));
  EXPECT_TRUE(CheckAll({"rate-0", "rate-1"}).empty());
  // A: 60.5 -> 60 normal; B: 15; C: 85; D: rate-1 refuses, 75 normal; E: 30.
  EXPECT_EQ(Pictures(), (std::vector<int>{2, 1, 3, 2, 1}));

  struct Report {
    std::string pass, mark, details;
  };
  const auto report = [&](int position, const std::string& title) {
    SelectItem(position, title);
    Run(Action::Report);
    HWND window = WaitForWindow({korvale_.Id(), "#32770", "Password security report", {}});
    EXPECT_NE(window, nullptr);
    Report r{Text(Child(window, IDC_REPORT_PASS)), Text(Child(window, IDC_REPORT_MARK)),
             Text(Child(window, IDC_REPORT_DETAIL))};
    EXPECT_EQ(Text(Child(window, IDC_REPORT_TITLE)), title);
    Click(Child(window, IDCANCEL));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(window); }));
    return r;
  };
  const Report a = report(1, "A");
  EXPECT_EQ(a.pass, "50/71");
  EXPECT_EQ(a.mark, "Average mark: 60\nRank: Normal");
  EXPECT_EQ(a.details,
            "rate-0: 50 points. Details:\r\nrate-0 says 50\r\n\r\nrate-1: 71 points. "
            "Details:\r\nrate-1 says 71\r\n\r\n");
  EXPECT_EQ(report(4, "D").mark, "Average mark: 75\nRank: Normal");

  // The item information box carries the security mark.
  SelectItem(3, "C");
  PressKey(Child(main_, IDC_MAIN_TREE), VK_RETURN);
  auto info = WaitForMessageBox({korvale_.Id(), "#32770", "", {}});
  ASSERT_TRUE(info.has_value());
  EXPECT_NE(info->text.find("\nSecurity mark: 85"), std::string::npos) << info->text;
  Answer(*info, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(info->window); }));

  // An edit replaces the item: its report is empty and its picture plain again.
  SelectItem(1, "A");
  Run(Action::Edit);
  HWND edit = WaitForWindow({korvale_.Id(), "#32770", "Edit the item", {}});
  ASSERT_NE(edit, nullptr);
  Click(Child(edit, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(edit); }));
  const Report edited = report(1, "A");
  EXPECT_EQ(edited.mark, "Average mark: None\nRank: None");
  EXPECT_EQ(edited.details, "This item hasn't been checked yet.\r\nPlease check it first.");
  EXPECT_EQ(Pictures(), (std::vector<int>{0, 1, 3, 2, 1}));
  // Undo brings the checked item back with its status.
  Run(Action::Undo);
  ASSERT_TRUE(WaitUntil([&] { return Pictures() == std::vector<int>{2, 1, 3, 2, 1}; }));
  EXPECT_EQ(report(1, "A").mark, "Average mark: 60\nRank: Normal");
}

}  // namespace
}  // namespace kvl::e2e
