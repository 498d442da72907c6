// The Security page's handlers on a list box of a window of the test's own, with real plug-ins
// in PlugHost.exe; message boxes are answered from another thread.
#include "plugins/plugin_page.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "e2e/driver.h"
#include "plugins/host_channel.h"
#include "support/message_box_watcher.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

// Answers every message box of this process (a dialog with an OK or Yes button: not the loading
// window) with its first button until it is destroyed, and keeps their texts in order.
class EveryBoxAnswered {
 public:
  EveryBoxAnswered() : thread_([this] { Run(); }) {}
  ~EveryBoxAnswered() { Stop(); }
  EveryBoxAnswered(const EveryBoxAnswered&) = delete;
  EveryBoxAnswered& operator=(const EveryBoxAnswered&) = delete;

  std::vector<std::string> Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return texts_;
  }

 private:
  // The message is the one static control with text (the icon's has none).
  static BOOL CALLBACK ReadText(HWND child, LPARAM data) {
    char cls[32] = {};
    char text[2048] = {};
    ::GetClassNameA(child, cls, sizeof cls);
    ::GetWindowTextA(child, text, sizeof text);
    if (_stricmp(cls, "Static") != 0 || text[0] == '\0') return TRUE;
    *reinterpret_cast<std::string*>(data) = text;
    return FALSE;
  }
  static BOOL CALLBACK Answer(HWND window, LPARAM data) {
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid != ::GetCurrentProcessId() || !::IsWindowVisible(window)) return TRUE;
    for (const int button : {IDOK, IDYES}) {
      if (::GetDlgItem(window, button) == nullptr) continue;
      std::string text;
      ::EnumChildWindows(window, ReadText, reinterpret_cast<LPARAM>(&text));
      reinterpret_cast<EveryBoxAnswered*>(data)->texts_.push_back(text);
      ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      return FALSE;
    }
    return TRUE;
  }
  void Run() {
    while (!stop_) {
      ::EnumWindows(Answer, reinterpret_cast<LPARAM>(this));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::atomic<bool> stop_{false};
  std::vector<std::string> texts_;
  std::thread thread_;
};

class PluginPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / "kvl-plugin-page";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    options_ = ::CreateWindowExA(0, "STATIC", "Options", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                 300, 200, nullptr, nullptr, nullptr, nullptr);
    list_ = ::CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 280, 150,
                              options_, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    table_.reset();
    ::DestroyWindow(options_);
    fs::remove_all(folder_);
  }

  void Install(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const fs::path path = folder_ / (name + ".dll");
      if (name != "missing") {
        fs::copy_file(e2e::WindowsPath(KVL_TEST_PLUGIN), path,
                      fs::copy_options::overwrite_existing);
      }
      entries_.push_back(PluginEntry{path.string()});
    }
    table_ = std::make_unique<PluginTable>(entries_, loader_);
  }

  // The test plug-in under name, loaded but never called, in a selected row of its own.
  void InstallSelected(const std::string& name) {
    Install({});
    const fs::path plugin = folder_ / (name + ".dll");
    fs::copy_file(e2e::WindowsPath(KVL_TEST_PLUGIN), plugin);
    ASSERT_EQ(table_->Install(plugin.string()), LoadOutcome::kLoaded);
    ::SendMessageA(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    ::SendMessageA(list_, LB_SETCURSEL, 0, 0);
  }

  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const auto count = ::SendMessageA(list_, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
      char text[600] = {};
      ::SendMessageA(list_, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      rows.emplace_back(text);
    }
    return rows;
  }

  fs::path folder_;
  HWND options_ = nullptr;
  HWND list_ = nullptr;
  HostLoader loader_{e2e::WindowsPath(KVL_PLUGHOST_EXE)};
  std::vector<PluginEntry> entries_;
  std::unique_ptr<PluginTable> table_;
};

// An entry that was never loaded fails the validity test: reported once and removed.
TEST_F(PluginPageTest, AnInvalidEntryIsReportedAndRemoved) {
  Install({"missing"});
  test::MessageBoxWatcher invalid;
  FillPluginList(options_, list_, *table_);
  const test::SeenMessage seen = invalid.Result();
  EXPECT_EQ(seen.caption, "Hint");
  EXPECT_EQ(seen.text, "The plug-in \"" + (folder_ / "missing.dll").string() +
                           "\" was invalid. Please ensure that the file still exists and has "
                           "not been broken.\nThis plug-in will be uninstalled immediately.");
  EXPECT_EQ(table_->Count(), 0);
  EXPECT_TRUE(Rows().empty());
}

TEST_F(PluginPageTest, ConfigureUninstallAndTheListHint) {
  Install({"rate-0", "initfail-refuse"});
  class NoQuestions final : public PluginUi {
    void ShowInvalid(const std::string&) override {}
    void ShowFault(const std::string&) override {}
    void ShowNoHelper(const std::string&, const std::string&) override {}
    void OpenLoadingWindow() override {}
    void CloseLoadingWindow() override {}
    void ShowInitializing(const std::string&) override {}
    bool AskConfigure(const std::string&) override { return false; }
    bool AskEndPlugin(const std::string&) override { return true; }
  } ui;
  table_->LoadAll(ui, 0);
  FillPluginList(options_, list_, *table_);
  EXPECT_EQ(Rows(),
            (std::vector<std::string>{"rate-0(initialized)", "initfail-refuse(not initialized)"}));

  // Nothing selected: nothing happens.
  btnConfigClick(options_, list_, *table_);
  btnUninstallClick(options_, list_, *table_);
  EXPECT_EQ(table_->Count(), 2);

  ::SendMessageA(list_, LB_SETCURSEL, 0, 0);
  lstPluginsClick(options_, list_);
  btnConfigClick(options_, list_, *table_);  // rate-0 accepts its settings
  EXPECT_EQ(Rows()[0], "rate-0(not initialized)");
  EXPECT_FALSE(table_->Initialized(0));

  {
    test::MessageBoxWatcher no(IDNO);
    btnUninstallClick(options_, list_, *table_);
    EXPECT_EQ(no.Result().text,
              "Are you sure to uninstall the selected plug-in?\nHint: this won't delete the "
              "plug-in file in your harddisk.");
  }
  EXPECT_EQ(table_->Count(), 2);
  {
    test::MessageBoxWatcher yes(IDYES);
    btnUninstallClick(options_, list_, *table_);
    EXPECT_TRUE(yes.Result().seen);
  }
  EXPECT_EQ(Rows(), (std::vector<std::string>{"initfail-refuse(not initialized)"}));
  EXPECT_EQ(::SendMessageA(list_, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(entries_.size(), 1u);
  EXPECT_TRUE(fs::exists(folder_ / "rate-0.dll"));  // the file stays
}

// chkInit succeeds, then the name call that follows faults: the page says what the table holds
// (not initialised, and why), not success.
TEST_F(PluginPageTest, InitializeReportsAFaultAfterASuccessfulInit) {
  InstallSelected("fault-exit-name2");
  EveryBoxAnswered boxes;
  btnActiveClick(options_, list_, *table_);
  EXPECT_EQ(boxes.Stop(), (std::vector<std::string>{
                              "The plug-in \"fault-exit-name2\" stopped working and has been "
                              "closed.\nIt counts as not initialized until you initialize it "
                              "again in Options."}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"fault-exit-name2(not initialized)"}));
  EXPECT_FALSE(table_->Initialized(0));
}

// Configure on a plug-in whose settings call hangs without a window: after the call limit the
// user is asked, and Yes ends the plug-in; the page goes on.
TEST_F(PluginPageTest, AHungSettingsCallCanBeEnded) {
  InstallSelected("fault-hang-setting");
  EveryBoxAnswered boxes;
  btnConfigClick(options_, list_, *table_);
  EXPECT_EQ(boxes.Stop(),
            (std::vector<std::string>{
                "The plug-in \"fault-hang-setting.dll\" has not shown its settings and does not "
                "answer.\nEnd the plug-in? Your document stays open; the plug-in counts as not "
                "initialized until you initialize it again."}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"fault-hang-setting.dll(not initialized)"}));
  EXPECT_TRUE(table_->Faulted(0));
}

// A plug-in whose helper ends while loading it is not installed, and the message says so. One
// whose helper is missing (or cannot start) is no fault of the plug-in: it is installed, not
// initialised, and the message names the helper.
TEST_F(PluginPageTest, AnInstallThatFaultsOrLacksItsHelperSaysWhatHappened) {
  struct Case {
    std::string helper;
    std::string plugin;
    std::string message;
    std::vector<std::string> rows;
  };
  const std::string missing = (folder_ / "PlugHost.exe").string();
  const Case cases[] = {
      {e2e::WindowsPath(KVL_HOSTILE_HOST_EXE),
       "crash-load",
       "The plug-in \"" + (folder_ / "crash-load.dll").string() +
           "\" stopped working while it was loaded and has been closed.\nIt was not installed.",
       {}},
      {missing,
       "rate-0",
       "The plug-in \"rate-0.dll\" cannot run in this Korvale: it needs the helper program "
       "PlugHost.exe beside Korvale.exe, which is missing or cannot start here.\nThe plug-in "
       "stays installed (a Korvale that can run it shares the list), but counts as not "
       "initialized.",
       {"rate-0.dll(not initialized)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.plugin);
    ::SendMessageA(list_, LB_RESETCONTENT, 0, 0);
    entries_.clear();
    HostLoader loader(c.helper);
    PluginTable table(entries_, loader);
    const std::string plugin = (folder_ / (c.plugin + ".dll")).string();
    fs::copy_file(e2e::WindowsPath(KVL_TEST_PLUGIN), plugin);
    EveryBoxAnswered boxes;
    InstallPlugin(options_, list_, table, plugin);
    EXPECT_EQ(boxes.Stop(), (std::vector<std::string>{c.message}));
    EXPECT_EQ(table.Count(), static_cast<int>(c.rows.size()));
    EXPECT_EQ(entries_.size(), c.rows.size());
    EXPECT_EQ(Rows(), c.rows);
  }
}

}  // namespace
}  // namespace kvl
