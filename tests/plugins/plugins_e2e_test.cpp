// Korvale.exe with security plug-ins, driven through its windows under Wine: start-up loading
// with its messages, plug-ins that fault at start-up and during a check, the check's marks and
// pictures, the report, and an edit that empties it. The test plug-in plays its parts by file
// name (tests/plugins/test_plugin.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "app/action_table.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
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
         "\" stopped working and has been closed.\nIt counts as not initialized until Korvale "
         "starts again.";
}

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
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}});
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
            if (box->caption == "Initializing plug-ins") {  // the loading window
              loading.push_back(box->window);
              return false;
            }
            seen.push_back(box->caption + "|" + box->text);
            Answer(*box, box->caption == "Question" ? IDYES : IDOK);
            WaitUntil([&] { return !::IsWindow(box->window); });
          }
          return false;
        },
        60s);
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
    HWND check = WaitForWindow({korvale_.Id(), "#32770", "Password Security Check", {}});
    EXPECT_NE(check, nullptr);
    if (check == nullptr) return {};
    HWND tools = Child(check, IDC_CHECK_TOOLS);
    std::vector<std::string> rows;
    const auto count = ::SendMessageA(tools, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      // Across processes Wine hands a list's text over in UTF-16 only.
      wchar_t text[512] = {};
      ::SendMessageW(tools, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      char ansi[512] = {};
      ::WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof ansi, nullptr, nullptr);
      rows.emplace_back(ansi);
    }
    EXPECT_EQ(rows, expectedRows);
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
        60s));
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
    ASSERT_TRUE(korvale_.WaitForExit().has_value());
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
  ASSERT_TRUE(korvale_.WaitForExit().has_value());
  EXPECT_EQ(registry_.OpenKey(kPluginsKey, false)->ReadNumber("Count"), 0);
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
  EXPECT_TRUE(AnswerBoxesUntil("Open").empty());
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
  EXPECT_TRUE(AnswerBoxesUntil("Open").empty());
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
