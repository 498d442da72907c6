// Korvale.exe and other writers of its document, under Wine: a second Korvale's rules, and a
// writer that replaces the file through the core. Nothing either side adds is lost, and a window
// without changes follows the file without a question.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/action_table.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
#include "lifecycle/document_session.h"
#include "lifecycle/scripted_ui.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "support/items.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;
using Titles = std::vector<std::string>;

constexpr char kPassword[] = "shared secret";

// One Korvale window on the document.
struct Window {
  Program program;
  HWND main = nullptr;
};

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    registry_.OpenKey(kPluginsKey, true)->WriteNumber("Count", 0);
    registry_.OpenKey(kSettingsKey, true)->WriteNumber("AutoBack", 0);
    folder_ = fs::temp_directory_path() / "kvl-sync";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    doc_ = (folder_ / "shared.kvl").string();
    Write({"Alpha"});
  }
  void TearDown() override {
    for (Window& w : windows_) w.program.Kill();
    registry_.DeleteKeyTree(kProgramKey);
    fs::remove_all(folder_);
  }

  // The other writer: the document saved through the core with titles.
  void Write(const Titles& titles) {
    TPassList list;
    list.UserName = "Anna";
    list.MasterPassword = kPassword;
    for (const std::string& title : titles) {
      list.AddItem(test::MakeItem(title, "user", "password", "", Today()));
    }
    ASSERT_EQ(list.SaveFile(doc_), 0);
  }

  Titles OnDisk() const {
    TPassList list;
    list.MasterPassword = kPassword;
    if (list.OpenFile(doc_) != kOpenOk) return {"?"};
    Titles titles;
    for (int i = 1; i <= list.ItemCount(); ++i) titles.push_back(list.GetItem(i)->Title);
    return titles;
  }

  Window& Start() {
    Window& w = windows_.emplace_back();
    EXPECT_TRUE(w.program.Start(WindowsPath(KVL_KORVALE_EXE), "\"" + doc_ + "\""));
    w.main = WaitForWindow({w.program.Id(), "TfrmMain", "Korvale", {}});
    EXPECT_NE(w.main, nullptr) << "the main window did not appear";
    HWND dialog = WaitForWindow({w.program.Id(), "#32770", "Open", {}}, 60s);
    EXPECT_NE(dialog, nullptr) << "no password was asked for";
    if (dialog == nullptr) return w;
    SetText(Child(dialog, IDC_OPEN_PASS), kPassword);
    Click(Child(dialog, IDOK));
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, 60s));
    return w;
  }

  static void Run(const Window& w, Action action) {
    ::PostMessageA(w.main, WM_COMMAND, static_cast<WPARAM>(CommandOf(action)), 0);
  }

  static void Insert(const Window& w, const char* title) {
    Run(w, Action::Insert);
    HWND insert = WaitForWindow({w.program.Id(), "#32770", "Insert an item", {}});
    ASSERT_NE(insert, nullptr);
    SetText(Child(insert, IDC_ITEM_TITLE), title);
    SetText(Child(insert, IDC_ITEM_PASS), "pw");
    Click(Child(insert, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(insert); }));
  }

  // Saves, answering the merge's message when one comes; true when a merge was told.
  static bool Save(const Window& w, const fs::path& doc, bool merges) {
    const auto before = fs::last_write_time(doc);
    Run(w, Action::Save);
    if (merges) {
      auto box = WaitForMessageBox({w.program.Id(), "#32770", "", {}}, 30s);
      if (!box) return false;
      EXPECT_NE(box->text.find("Merged"), std::string::npos) << box->text;
      Answer(*box, IDOK);
    }
    return WaitUntil([&] { return fs::last_write_time(doc) != before; }, 30s);
  }

  // The window shows an item of title: its tree finds it by the first letters typed.
  static bool Shows(const Window& w, const std::string& title) {
    HWND tree = Child(w.main, IDC_MAIN_TREE);
    HWND shown = Child(w.main, IDC_TXT_TITLE);
    return WaitUntil(
        [&] {
          PressKey(tree, VK_END);
          for (int i = 0; i < 8 && Text(shown) != title; ++i) PressKey(tree, VK_UP);
          return Text(shown) == title;
        },
        20s);
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  fs::path folder_;
  std::string doc_;
  std::deque<Window> windows_;  // deque: a started window stays where it is
};

// Korvale runs once per Windows session (its mutex), so the second Korvale of a shared folder is
// another session's or machine's. Here it is the test's own DocumentSession, the rules Korvale
// runs, over the real file system: both insert an item and save, in both orders, and each ends up
// showing the other's item.
TEST_F(SyncTest, TwoKorvalesKeepEachOthersItems) {
  Window& w = Start();
  Settings settings;
  settings.AutoBack = false;
  ScriptedUi ui;
  DocumentSession other(settings, ui, SystemFileSystem(), SystemRandom());
  other.SetCopyFinder([](const std::string&) { return std::vector<std::string>(); });
  ui.passwords.push_back(kPassword);
  other.OpenDocument(doc_, Today());
  ASSERT_EQ(other.CurrentFile(), doc_);
  auto otherInserts = [&](const char* title) {
    other.BeginChange();
    other.Document().AddItem(test::MakeItem(title, "user", "password", "", Today()));
  };

  // Korvale saves first; the other merges Korvale's item and Korvale reloads the result.
  Insert(w, "Bravo");
  otherInserts("Charlie");
  ASSERT_TRUE(Save(w, doc_, false));
  ASSERT_TRUE(other.Save());
  EXPECT_EQ(std::count_if(ui.log.begin(), ui.log.end(),
                          [](const std::string& line) { return line.starts_with("merged: "); }),
            1);
  EXPECT_EQ(OnDisk(), (Titles{"Alpha", "Bravo", "Charlie"}));
  EXPECT_TRUE(Shows(w, "Charlie"));

  // The other saves first; Korvale merges it, and the other follows the file.
  Insert(w, "Delta");
  otherInserts("Echo");
  ASSERT_TRUE(other.Save());
  ASSERT_TRUE(Save(w, doc_, true));
  EXPECT_EQ(OnDisk(), (Titles{"Alpha", "Bravo", "Charlie", "Delta", "Echo"}));
  EXPECT_TRUE(Shows(w, "Echo"));
  EXPECT_TRUE(other.FollowFile(Today()));
  EXPECT_TRUE(other.Document().TitleExists("Delta"));
}

TEST_F(SyncTest, AnotherWritersItemAppearsOrSurvivesTheNextSave) {
  Window& w = Start();
  Write({"Alpha", "Delta"});
  EXPECT_TRUE(Shows(w, "Delta"));
  EXPECT_EQ(FindWindowWhere({w.program.Id(), "#32770", "", {}}), nullptr) << "a question came";

  Insert(w, "Echo");
  Write({"Alpha", "Delta", "Foxtrot"});
  ASSERT_TRUE(Save(w, doc_, true));
  EXPECT_EQ(OnDisk(), (Titles{"Alpha", "Delta", "Echo", "Foxtrot"}));
  EXPECT_TRUE(Shows(w, "Foxtrot"));
}

}  // namespace
}  // namespace kvl::e2e
