// Korvale.exe driven through its windows under Wine: start-up, opening, saving, quitting, the
// single-instance rule and what reaches the registry.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/action_table.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
#include "generator/mintor_ids.h"
#include "generator/mintor_settings.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "support/items.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

std::string KorvaleExe() {
  return WindowsPath(KVL_KORVALE_EXE);
}

std::vector<char> Bytes(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// The document as saved, opened with its password (no items when it does not open).
TPassList Saved(const std::string& file, const std::string& password = "secret") {
  TPassList list;
  list.MasterPassword = password;
  EXPECT_EQ(list.OpenFile(file), kOpenOk) << file;
  return list;
}

class KorvaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    registry_.DeleteKeyTree(generator::kMintorKey);
    // No plug-ins here: tests/plugins starts Korvale with them.
    registry_.OpenKey(kPluginsKey, true)->WriteNumber("Count", 0);
    folder_ = fs::temp_directory_path() / "kvl-e2e";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    for (Program* p : {&korvale_, &second_}) p->Kill();
    registry_.DeleteKeyTree(kProgramKey);
    registry_.DeleteKeyTree(generator::kMintorKey);
    fs::remove_all(folder_);
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  // A document of Anna's with the given titles, all changed today.
  std::string MakeDocument(const std::string& name, std::vector<std::string> titles,
                           const std::string& password = "secret") {
    TPassList list;
    list.UserName = "Anna";
    list.MasterPassword = password;
    list.PassHint = "the usual";
    for (const std::string& title : titles) {
      TPassItem item;
      item.Title = title;
      item.User = "user of " + title;
      item.Password = "pw";
      item.Modified = Today();
      list.AddItem(item);
    }
    const std::string path = Path(name);
    fs::create_directories(fs::path(path).parent_path());
    EXPECT_EQ(list.SaveFile(path), 0);
    return path;
  }

  void SetSetting(const char* name, std::int32_t value) {
    registry_.OpenKey(kSettingsKey, true)->WriteNumber(name, value);
  }
  void SetSetting(const char* name, const std::string& value) {
    registry_.OpenKey(kSettingsKey, true)->WriteText(name, value);
  }
  std::optional<std::string> StoredText(const char* name) {
    auto key = registry_.OpenKey(kSettingsKey, false);
    return key ? key->ReadText(name) : std::nullopt;
  }
  std::optional<std::int32_t> StoredNumber(const char* name) {
    auto key = registry_.OpenKey(kSettingsKey, false);
    return key ? key->ReadNumber(name) : std::nullopt;
  }

  void Start(const std::string& arguments = {}) {
    ASSERT_TRUE(korvale_.Start(KorvaleExe(), arguments)) << KorvaleExe();
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}});
    ASSERT_NE(main_, nullptr) << "the main window did not appear";
  }

  // Starts Korvale with a document and gives its password.
  void StartWith(const std::string& doc, const std::string& password = "secret") {
    Start("\"" + doc + "\"");
    EnterPassword(password);
  }

  HWND WaitForDialog(const char* caption) {
    return WaitForWindow({korvale_.Id(), "#32770", caption, {}});
  }

  // Types the password into the open dialog and confirms it.
  void EnterPassword(const std::string& password) {
    HWND dialog = WaitForDialog("Open");
    ASSERT_NE(dialog, nullptr) << "no password was asked for";
    SetText(Child(dialog, IDC_OPEN_PASS), password);
    Click(Child(dialog, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  }

  // Answers the system's file dialog with a path.
  void ChooseFile(const char* caption, const std::string& path) {
    HWND dialog = WaitForDialog(caption);
    ASSERT_NE(dialog, nullptr) << caption;
    HWND name = nullptr;
    // The dialog fills its name field while it starts: type once the text stays.
    ASSERT_TRUE(WaitUntil([&] {
      name = FindChild(dialog, "Edit", "");
      if (name == nullptr) return false;
      if (Text(name) != path) SetText(name, path);
      return Text(name) == path;
    }));
    Click(Child(dialog, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  }

  void Run(Action action) {
    ::PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(CommandOf(action)), 0);
  }

  // The title shown for the first item once the tree's selection moves down to it.
  std::string FirstItemTitle() {
    HWND tree = Child(main_, IDC_MAIN_TREE);
    HWND title = Child(main_, IDC_TXT_TITLE);
    std::string shown;
    WaitUntil([&] {
      PressKey(tree, VK_HOME);
      PressKey(tree, VK_DOWN);
      shown = Text(title);
      return !shown.empty();
    });
    return shown;
  }

  // Saves through the action and waits until the file has been replaced. (A message sent to
  // Korvale would be answered before the posted action runs, so only the file tells; its time is
  // first set back, since two saves can fall within one tick of the file system's clock.)
  void SaveAndWait(const std::string& doc) {
    const auto written = fs::last_write_time(doc) - std::chrono::hours(1);
    // Korvale may hold the file a moment (following it, or a save's lock): tried again until then.
    std::error_code error;
    ASSERT_TRUE(WaitUntil([&] {
      fs::last_write_time(doc, written, error);
      return !error;
    })) << error.message();
    Run(Action::Save);
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(doc) != written; }));
  }

  // The titles of a saved document, in its order.
  static std::vector<std::string> SavedTitles(const std::string& doc) {
    return test::TitlesOf(Saved(doc));
  }

  void Quit() {
    Run(Action::Quit);
    ASSERT_TRUE(korvale_.WaitForExit().has_value()) << "Korvale did not end";
  }

  // Answers a message box and waits until it has gone.
  void Dismiss(const MessageBoxSeen& box, int button) {
    Answer(box, button);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box.window); }));
  }

  std::optional<MessageBoxSeen> NextBox(std::vector<HWND> known = {}) {
    return WaitForMessageBox({korvale_.Id(), "#32770", "", std::move(known)});
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  fs::path folder_;
  Program korvale_;
  Program second_;
  HWND main_ = nullptr;
};

TEST_F(KorvaleTest, FirstStartShowsTheWelcomeAndWritesTheSettings) {
  Start();
  HWND welcome = WaitForDialog("Welcome!");
  ASSERT_NE(welcome, nullptr);
  ::SendMessageA(Child(welcome, IDC_WEL_NOSHOW), BM_CLICK, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return IsChecked(Child(welcome, IDC_WEL_NOSHOW)); }));
  Click(Child(welcome, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(welcome); }));
  Quit();
  EXPECT_EQ(StoredNumber("ShowWelcome"), 0);
  EXPECT_EQ(StoredText("LastFile"), "");
  EXPECT_EQ(StoredText("BackPath1"), "Backups\\");
}

TEST_F(KorvaleTest, OpenWithTheRightPasswordThenQuitRecordsLastFile) {
  const std::string doc = MakeDocument("a.kvl", {"Mail", "bank"});
  StartWith(doc);
  EXPECT_EQ(FirstItemTitle(), "bank");
  // The fields fill one after the other: wait for the next one too.
  EXPECT_TRUE(WaitUntil([&] { return Text(Child(main_, IDC_TXT_NAME)) == "user of bank"; }));
  Quit();
  EXPECT_EQ(StoredText("LastFile"), doc);
}

TEST_F(KorvaleTest, WrongPasswordAndDamagedFilesAreReported) {
  const std::string doc = MakeDocument("a.kvl", {"Mail"});
  const std::string damaged = Path("damaged.kvl");
  std::ofstream(damaged, std::ios::binary) << "KVL!\x04garbage";
  struct Case {
    std::string file;
    const char* password;  // null: none is asked for
    std::string message;
  };
  const Case cases[] = {
      {doc, "wrong-one", "The password for the file \"" + doc + "\" was error!"},
      {damaged, nullptr,
       "The format of the file \"" + damaged +
           "\" was error!\nPlease ensure that you've opened a Korvale document."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Start("\"" + c.file + "\"");
    if (c.password) EnterPassword(c.password);
    auto box = NextBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, "Warning");
    EXPECT_EQ(box->text, c.message);
    Answer(*box, IDOK);
    Quit();
    EXPECT_EQ(StoredText("LastFile"), "");
  }
}

TEST_F(KorvaleTest, AnUnquotedPathWithABlankArrivesWhole) {
  const std::string doc = MakeDocument("My Docs\\a.kvl", {"Mail"});
  Start(doc);  // two arguments: ...\My and Docs\a.kvl
  EnterPassword("secret");
  EXPECT_EQ(FirstItemTitle(), "Mail");
  Quit();
  EXPECT_EQ(StoredText("LastFile"), doc);
}

TEST_F(KorvaleTest, ABadArgumentIsReportedThenTheLastFileOpens) {
  const std::string doc = MakeDocument("last.kvl", {"Mail"});
  SetSetting("LastFile", doc);
  Start("\"" + Path("missing.kvl") + "\"");
  auto box = NextBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Command line parameter error!");
  Answer(*box, IDOK);
  EnterPassword("secret");
  EXPECT_EQ(FirstItemTitle(), "Mail");
  Quit();
}

TEST_F(KorvaleTest, ASecondCopyOnlyShowsItsMessage) {
  SetSetting("ShowWelcome", 0);
  Start();
  const std::string doc = MakeDocument("a.kvl", {"Mail"});
  ASSERT_TRUE(second_.Start(KorvaleExe(), "\"" + doc + "\""));
  auto box = WaitForMessageBox({second_.Id(), "#32770", "", {}});
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Hint");
  EXPECT_EQ(box->text,
            "Korvale has already run!\nIf you want to open a Korvale document, open it in the "
            "running Korvale please.");
  Answer(*box, IDOK);
  EXPECT_TRUE(second_.WaitForExit().has_value());
  EXPECT_TRUE(korvale_.Running());
  EXPECT_EQ(FindWindowWhere({korvale_.Id(), "#32770", "Open", {}}), nullptr);
  Quit();
}

TEST_F(KorvaleTest, SaveRewritesTheDocumentAndSaveAsMovesToTheNewName) {
  const std::string doc = MakeDocument("a.kvl", {"Mail", "bank"});
  const std::vector<char> before = Bytes(doc);
  const auto written = fs::last_write_time(doc);
  SetSetting("AutoBack", 0);
  StartWith(doc);
  Run(Action::Save);
  // Reading the file while Korvale replaces it would make the save fail (as it should): watch
  // its time instead.
  ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(doc) != written; }));
  EXPECT_NE(Bytes(doc), before);  // a new item order and new filler

  const std::string copy = Path("copy.kvl");
  Run(Action::Saveas);
  ChooseFile("Save Korvale document", copy);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(copy); }));
  Quit();
  EXPECT_EQ(StoredText("LastFile"), copy);
  for (const std::string& file : {doc, copy}) {
    const TPassList back = Saved(file);
    EXPECT_EQ(back.ItemCount(), 2);
  }
}

TEST_F(KorvaleTest, QuitEmptiesTheClipboardOnlyWhenAsked) {
  for (int cleanClip : {1, 0}) {
    SCOPED_TRACE(cleanClip);
    SetSetting("ShowWelcome", 0);
    SetSetting("CleanClip", cleanClip);
    ASSERT_TRUE(::OpenClipboard(nullptr));
    ::EmptyClipboard();
    HGLOBAL text = ::GlobalAlloc(GMEM_MOVEABLE, 6);
    std::memcpy(::GlobalLock(text), "hello", 6);
    ::GlobalUnlock(text);
    ::SetClipboardData(CF_TEXT, text);
    ::CloseClipboard();
    Start();
    Quit();
    EXPECT_EQ(ClipboardText().has_value(), cleanClip == 0);
  }
}

TEST_F(KorvaleTest, CloseAsksToSaveAChangedDocument) {
  const std::string doc = MakeDocument("a.kvl", {"Mail"});
  SetSetting("AutoBack", 0);
  struct Case {
    int answer;
    bool closed;
    bool written;
  };
  for (const Case c :
       {Case{IDCANCEL, false, false}, Case{IDNO, true, false}, Case{IDYES, true, true}}) {
    SCOPED_TRACE(c.answer);
    const auto written = fs::last_write_time(doc);
    StartWith(doc);
    // Confirming the user data counts as a change, even without an edit.
    Run(Action::User);
    HWND user = WaitForDialog("User information");
    ASSERT_NE(user, nullptr);
    Click(Child(user, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(user); }));
    Run(Action::Close);
    auto box = NextBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, "Question");
    EXPECT_EQ(box->text, "The file \"" + doc + "\" has been modified, do you want to save it?");
    Dismiss(*box, c.answer);
    // Korvale answers this only once the close, and any save, is over.
    DWORD_PTR ignored = 0;
    ::SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &ignored);
    EXPECT_EQ(fs::last_write_time(doc) != written, c.written);
    EXPECT_EQ(FindWindowWhere({korvale_.Id(), "#32770", "", {}}), nullptr);  // no failure box
    if (!c.closed) {
      EXPECT_EQ(FirstItemTitle(), "Mail");
      // Still changed: quitting asks again.
      Run(Action::Quit);
      auto again = NextBox();
      ASSERT_TRUE(again.has_value());
      Answer(*again, IDNO);
    } else {
      Run(Action::Quit);
    }
    ASSERT_TRUE(korvale_.WaitForExit().has_value());
  }
}

TEST_F(KorvaleTest, UndoAcrossASaveMakesTheDocumentChangedAgain) {
  const std::string doc = MakeDocument("a.kvl", {"Mail"});
  SetSetting("AutoBack", 0);
  auto renameOwner = [&](const char* name) {
    Run(Action::User);
    HWND user = WaitForDialog("User information");
    ASSERT_NE(user, nullptr);
    SetText(Child(user, IDC_USER_NAME), name);
    Click(Child(user, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(user); }));
  };
  // Undo then redo comes back to the saved state: quitting asks nothing.
  StartWith(doc);
  renameOwner("Bob");
  SaveAndWait(doc);
  EXPECT_EQ(Saved(doc).UserName, "Bob");
  Run(Action::Undo);
  Run(Action::Redo);
  Quit();

  // Undo past the save: quitting asks, and Yes saves the state before the save.
  StartWith(doc);
  renameOwner("Carl");
  SaveAndWait(doc);
  Run(Action::Undo);
  Run(Action::Quit);
  auto box = NextBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "The file \"" + doc + "\" has been modified, do you want to save it?");
  Answer(*box, IDYES);
  ASSERT_TRUE(korvale_.WaitForExit().has_value());
  EXPECT_EQ(Saved(doc).UserName, "Bob");
}

TEST_F(KorvaleTest, NewDocumentChecksItsFieldsInOrder) {
  SetSetting("ShowWelcome", 0);
  Start();
  Run(Action::New);
  HWND dialog = WaitForDialog("New User");
  ASSERT_NE(dialog, nullptr);
  struct Case {
    const char *name, *pass1, *pass2, *message;
  };
  const Case cases[] = {
      {"Anna", "abcd", "abce", "Password you inputted doesn't match!"},
      {"", "abc", "abc", "Please input your name."},
      {"Anna", "abc", "abc", "Password can't be less than 4 digits"},
  };
  for (const Case& c : cases) {
    SetText(Child(dialog, IDC_NEW_NAME), c.name);
    SetText(Child(dialog, IDC_NEW_PASS1), c.pass1);
    SetText(Child(dialog, IDC_NEW_PASS2), c.pass2);
    Click(Child(dialog, IDOK));
    auto box = NextBox({dialog});
    ASSERT_TRUE(box.has_value()) << c.message;
    EXPECT_EQ(box->text, c.message);
    Dismiss(*box, IDOK);
  }
  SetText(Child(dialog, IDC_NEW_PASS1), "abcd");
  SetText(Child(dialog, IDC_NEW_PASS2), "abcd");
  SetText(Child(dialog, IDC_NEW_NAME), "Bob");
  Click(Child(dialog, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  // A new document is unchanged until its first change: closing it asks nothing.
  Run(Action::Close);
  Quit();
  EXPECT_EQ(StoredText("LastFile"), "");
}

TEST_F(KorvaleTest, MintorActionLendsTheMainWindowToMintor) {
  SetSetting("ShowWelcome", 0);
  Start();
  Run(Action::Mintor);
  HWND mintor = WaitForWindow({0, "#32770", "Mintor", {}});
  ASSERT_NE(mintor, nullptr) << "Mintor did not start beside Korvale";
  EXPECT_TRUE(WaitUntil([&] { return !IsEnabled(main_); }));
  Click(Child(mintor, IDCANCEL));
  EXPECT_TRUE(WaitUntil([&] { return IsEnabled(main_); }));
  Quit();
}

TEST_F(KorvaleTest, MintorPasswordReachesTheInsertDialogThroughTheClipboard) {
  const std::string doc = MakeDocument("a.kvl", {"Alpha"});
  SetSetting("AutoBack", 0);
  StartWith(doc);
  Run(Action::Insert);
  HWND insert = WaitForDialog("Insert an item");
  ASSERT_NE(insert, nullptr);

  // The dialog lends itself to Mintor while Mintor runs.
  Click(Child(insert, IDC_ITEM_MINTOR));
  HWND mintor = WaitForWindow({0, "#32770", "Mintor", {}});
  ASSERT_NE(mintor, nullptr) << "Mintor did not start";
  EXPECT_TRUE(WaitUntil([&] { return !IsEnabled(insert); }));
  Click(Child(mintor, IDOK));
  HWND result = Child(mintor, IDC_EDT_RESULT);
  ASSERT_TRUE(WaitUntil([&] { return !Text(result).empty(); }));
  const std::string password = Text(result);
  Click(Child(mintor, IDC_BTN_COPY));
  ASSERT_TRUE(WaitUntil([&] { return ClipboardText() == password; }));
  Click(Child(mintor, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return IsEnabled(insert); }));

  Click(Child(insert, IDC_ITEM_PASTE));
  ASSERT_TRUE(WaitUntil([&] { return Text(Child(insert, IDC_ITEM_PASS)) == password; }));
  SetText(Child(insert, IDC_ITEM_TITLE), "Beta");
  Click(Child(insert, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(insert); }));
  Run(Action::Save);
  Quit();
  const TPassList back = Saved(doc);
  ASSERT_EQ(back.ItemCount(), 2);
  EXPECT_EQ(back.GetItem(2)->Title, "Beta");
  EXPECT_EQ(back.GetItem(2)->Password, password);
}

TEST_F(KorvaleTest, ItemActionsAndUndo) {
  const std::string doc = MakeDocument("a.kvl", {"Alpha", "Gamma"});
  SetSetting("AutoBack", 0);
  StartWith(doc);

  // Insert: a title the document holds is refused, another is accepted.
  auto fill = [&](HWND dialog, const char* title, const char* password) {
    SetText(Child(dialog, IDC_ITEM_TITLE), title);
    SetText(Child(dialog, IDC_ITEM_PASS), password);
    Click(Child(dialog, IDOK));
  };
  Run(Action::Insert);
  HWND insert = WaitForDialog("Insert an item");
  ASSERT_NE(insert, nullptr);
  fill(insert, "Alpha", "pw1");
  auto box = NextBox({insert});
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "The title \"Alpha\" has already existed.\nPlease pick another title.");
  Dismiss(*box, IDOK);
  fill(insert, "beta", "pw2");
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(insert); }));

  // The new item sits between Alpha and Gamma.
  HWND tree = Child(main_, IDC_MAIN_TREE);
  HWND title = Child(main_, IDC_TXT_TITLE);
  // Moves the selection to a position and waits until the title field shows expected.
  auto showsAt = [&](int position, const std::string& expected) {
    return WaitUntil([&] {
      PressKey(tree, VK_HOME);
      for (int i = 0; i < position; ++i) PressKey(tree, VK_DOWN);
      return Text(title) == expected;
    });
  };
  EXPECT_TRUE(showsAt(2, "beta"));

  // Edit Gamma to Aardvark: it moves to the top and stays selected.
  ASSERT_TRUE(showsAt(3, "Gamma"));
  Run(Action::Edit);
  HWND edit = WaitForDialog("Edit the item");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(Text(Child(edit, IDC_ITEM_TITLE)), "Gamma");
  SetText(Child(edit, IDC_ITEM_TITLE), "Aardvark");
  Click(Child(edit, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(edit); }));
  EXPECT_TRUE(WaitUntil([&] { return Text(title) == "Aardvark"; }));

  // Delete asks first.
  Run(Action::Delete);
  box = NextBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Are you sure to delete the item \"Aardvark\" ?");
  Dismiss(*box, IDYES);

  // Clear, then undo everything back to the opened document and save it.
  Run(Action::Clear);
  box = NextBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "Are you sure to delete ALL items?");
  Dismiss(*box, IDYES);
  for (int i = 0; i < 4; ++i) Run(Action::Undo);
  Run(Action::Save);
  Quit();
  const TPassList back = Saved(doc);
  ASSERT_EQ(back.ItemCount(), 2);
  EXPECT_EQ(back.GetItem(1)->Title, "Alpha");
  EXPECT_EQ(back.GetItem(2)->Title, "Gamma");
}

TEST_F(KorvaleTest, ChangesWhileTheListIsScrolledDown) {
  std::vector<std::string> titles;
  for (int i = 100; i < 180; ++i) titles.push_back("Item " + std::to_string(i));
  const std::string doc = MakeDocument("a.kvl", titles);
  SetSetting("AutoBack", 0);
  StartWith(doc);
  HWND tree = Child(main_, IDC_MAIN_TREE);
  HWND title = Child(main_, IDC_TXT_TITLE);
  ASSERT_TRUE(WaitUntil([&] {
    PressKey(tree, VK_END);
    return Text(title) == "Item 179";
  }));
  Run(Action::Delete);
  auto box = NextBox();
  ASSERT_TRUE(box.has_value());
  Answer(*box, IDYES);
  EXPECT_TRUE(WaitUntil([&] { return Text(title) == "Item 178"; }));
  Run(Action::Undo);
  EXPECT_TRUE(WaitUntil([&] {
    PressKey(tree, VK_END);
    return Text(title) == "Item 179";
  }));
  // Many nodes at once change with the tree collapsed, here while it is scrolled down.
  Run(Action::Clear);
  box = NextBox({box->window});
  ASSERT_TRUE(box.has_value());
  Dismiss(*box, IDYES);
  Run(Action::Undo);
  EXPECT_TRUE(WaitUntil([&] {
    PressKey(tree, VK_END);
    return Text(title) == "Item 179";
  }));
  Quit();
}

TEST_F(KorvaleTest, EnterOnAnItemShowsItsInformationWithThePasswordMasked) {
  const std::string doc = MakeDocument("a.kvl", {"Alpha"});
  StartWith(doc);
  ASSERT_EQ(FirstItemTitle(), "Alpha");
  PressKey(Child(main_, IDC_MAIN_TREE), VK_RETURN);
  auto box = NextBox();
  ASSERT_TRUE(box.has_value());
  const CalendarDate today = DecodeDate(Today());
  EXPECT_EQ(box->text,
            "   Item title: Alpha\n    User name: user of Alpha\n     Password: **\n"
            "      Comment: \nLast modified: " +
                std::to_string(today.Year) + "-" + std::to_string(today.Month) + "-" +
                std::to_string(today.Day));
  Dismiss(*box, IDOK);
  Quit();
}

// The hint Korvale shows over the tree: its text, and whether it shows "&" as it stands.
struct TreeHint {
  std::string text;
  bool plain = false;
};

BOOL CALLBACK CollectHintWindows(HWND window, LPARAM found) {
  char name[64] = {};
  ::GetClassNameA(window, name, sizeof name);
  if (std::strcmp(name, TOOLTIPS_CLASSA) == 0) {
    reinterpret_cast<std::vector<HWND>*>(found)->push_back(window);
  }
  return TRUE;
}

// Read inside Korvale, where the hint's tool lives; nullopt while the tree has no hint.
std::optional<TreeHint> HintOfTree(HWND main, DWORD processId) {
  HWND tree = Child(main, IDC_MAIN_TREE);
  std::vector<HWND> windows;
  ::EnumWindows(CollectHintWindows, reinterpret_cast<LPARAM>(&windows));
  struct Request {
    TTTOOLINFOA tool;
    char text[1024];
  };
  win::UniqueHandle process(
      ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId));
  auto* remote = static_cast<Request*>(::VirtualAllocEx(process.get(), nullptr, sizeof(Request),
                                                        MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  std::optional<TreeHint> hint;
  for (HWND window : windows) {
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != processId) continue;
    Request request{};
    request.tool.cbSize = sizeof request.tool;
    request.tool.hwnd = main;
    request.tool.uId = reinterpret_cast<UINT_PTR>(tree);
    request.tool.lpszText = remote->text;
    ::WriteProcessMemory(process.get(), remote, &request, sizeof request, nullptr);
    if (!::SendMessageA(window, TTM_GETTOOLINFOA, 0, reinterpret_cast<LPARAM>(remote))) continue;
    ::SendMessageA(window, TTM_GETTEXTA, sizeof request.text, reinterpret_cast<LPARAM>(remote));
    ::ReadProcessMemory(process.get(), remote, &request, sizeof request, nullptr);
    hint = TreeHint{request.text, (::GetWindowLongA(window, GWL_STYLE) & TTS_NOPREFIX) != 0};
  }
  ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
  return hint;
}

TEST_F(KorvaleTest, TheTreesHintIsTheSelectedItemsComment) {
  TPassList list;
  list.UserName = "Anna";
  list.MasterPassword = "secret";
  for (const char* title : {"Alpha", "Beta"}) {
    TPassItem item;
    item.Title = title;
    item.Comment = item.Title == "Alpha" ? "Tom & Jerry's card" : "";
    item.Modified = Today();
    list.AddItem(item);
  }
  const std::string doc = Path("a.kvl");
  ASSERT_EQ(list.SaveFile(doc), 0);
  StartWith(doc);
  HWND tree = Child(main_, IDC_MAIN_TREE);
  HWND title = Child(main_, IDC_TXT_TITLE);
  // Presses key in the tree until the title field shows shown, then waits for the hint to read
  // comment; gives the hint last read.
  auto hintAfter = [&](UINT key, const std::string& shown, const std::string& comment) {
    EXPECT_TRUE(WaitUntil([&] {
      PressKey(tree, key);
      return WaitUntil([&] { return Text(title) == shown; }, 1s);
    })) << shown;
    std::optional<TreeHint> hint;
    WaitUntil([&] {
      hint = HintOfTree(main_, korvale_.Id());
      return hint && hint->text == comment;
    });
    return hint;
  };
  auto hint = hintAfter(VK_END, "Beta", "");
  ASSERT_TRUE(hint.has_value()) << "the tree has no hint";
  EXPECT_EQ(hint->text, "");
  hint = hintAfter(VK_UP, "Alpha", "Tom & Jerry's card");
  ASSERT_TRUE(hint.has_value());
  EXPECT_EQ(hint->text, "Tom & Jerry's card");
  EXPECT_TRUE(hint->plain) << "the hint would hide the \"&\"";
  hint = hintAfter(VK_HOME, "", "");  // the document node
  ASSERT_TRUE(hint.has_value());
  EXPECT_EQ(hint->text, "");
  Quit();
}

TEST_F(KorvaleTest, SearchWrapsAroundWhenAsked) {
  const std::string doc = MakeDocument("a.kvl", {"Alpha", "Beta", "Gamma", "Delta", "Epsilon"});
  StartWith(doc);
  HWND find = Child(main_, IDC_TXT_FIND);
  HWND title = Child(main_, IDC_TXT_TITLE);
  // Items: Alpha, Beta, Delta, Epsilon, Gamma. "user of Alpha" matches Alpha only.
  SetText(find, "of Alpha");
  PressKey(find, VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return Text(title) == "Alpha"; }));
  // Alpha is selected and is the only match: the second pass skips it too.
  PressKey(find, VK_RETURN);
  auto box = NextBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "No item matches!\nSearch from the first item?");
  Answer(*box, IDYES);
  box = NextBox({box->window});
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "No item matches!");
  Answer(*box, IDOK);
  // Run through the action as F3 does: Beta comes after the selected Alpha.
  SetText(find, "of Beta");
  Run(Action::Find);
  EXPECT_TRUE(WaitUntil([&] { return Text(title) == "Beta"; }));
  Quit();
}

TEST_F(KorvaleTest, CopyBringsInAnotherDocumentAsOneUndoStep) {
  const std::string doc = MakeDocument("a.kvl", {"Mail", "Mail(work)"});
  const std::string work = MakeDocument("work.kvl", {"Bank", "Mail", "mail"}, "other");
  SetSetting("AutoBack", 0);
  StartWith(doc);

  // A wrong password for the other document names it and changes nothing.
  Run(Action::Copy);
  ChooseFile("Open...", work);
  EnterPassword("secret");
  auto box = NextBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text, "The password for the file \"" + work + "\" was error!");
  Dismiss(*box, IDOK);

  Run(Action::Copy);
  ChooseFile("Open...", work);
  EnterPassword("other");
  SaveAndWait(doc);
  const std::vector<std::string> copied = {"Bank", "Mail", "Mail(work)", "Mail(work)(work)",
                                           "mail"};
  std::vector<std::string> titles = SavedTitles(doc);
  std::sort(titles.begin(), titles.end());
  EXPECT_EQ(titles, copied);

  // One undo takes the whole copy back; the failed copy left no step of its own.
  Run(Action::Undo);
  SaveAndWait(doc);
  EXPECT_EQ(SavedTitles(doc), (std::vector<std::string>{"Mail", "Mail(work)"}));
  Run(Action::Undo);
  SaveAndWait(doc);
  EXPECT_EQ(SavedTitles(doc), (std::vector<std::string>{"Mail", "Mail(work)"}));
  Quit();
}

TEST_F(KorvaleTest, DroppedFilesOpenOnlyOneDocument) {
  const std::string doc = MakeDocument("a.kvl", {"Alpha"});
  const std::string other = MakeDocument("b.kvl", {"Beta"});
  SetSetting("ShowWelcome", 0);
  Start();
  struct Case {
    std::vector<std::string> paths;
    std::string message;
  };
  const Case refused[] = {
      {{doc, other}, "Please don't drag multiple files."},
      {{folder_.string()},
       "\"" + folder_.string() +
           "\" was a directory!\nPlease don't drag a directory to Korvale "
           "window."},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.message);
    ASSERT_TRUE(DropFiles(main_, c.paths));
    auto box = NextBox();
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, "Hint");
    EXPECT_EQ(box->text, c.message);
    Dismiss(*box, IDOK);
    EXPECT_EQ(FindWindowWhere({korvale_.Id(), "#32770", "Open", {}}), nullptr);
  }

  ASSERT_TRUE(DropFiles(main_, {doc}));
  EnterPassword("secret");
  EXPECT_EQ(FirstItemTitle(), "Alpha");
  Quit();
  EXPECT_EQ(StoredText("LastFile"), doc);
}

TEST_F(KorvaleTest, SaveWritesBackupsByTheExistingFilePolicy) {
  const std::string doc = MakeDocument("a.kvl", {"Alpha"});
  const CalendarDate today = DecodeDate(Today());
  char date[16];
  std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", today.Year, today.Month, today.Day);
  // The second folder lacks its closing separator: it gets one.
  SetSetting("BackPath1", Path("bk1") + "\\");
  SetSetting("BackPath2", Path("bk2"));
  const std::string first = Path("bk1") + "\\" + date + "\\a.kvl";
  const std::string second = Path("bk2") + "\\" + date + "\\a.kvl";

  // Asked: Yes renames in the first folder, Cancel skips the second.
  SetSetting("FileExists", 2);
  StartWith(doc);
  Run(Action::Save);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(first) && fs::exists(second); }));
  EXPECT_EQ(SavedTitles(first), std::vector<std::string>{"Alpha"});
  const auto secondWritten = fs::last_write_time(second);
  Run(Action::Save);
  auto box = NextBox();
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Question");
  EXPECT_EQ(box->text, "The backup file \"" + first +
                           "\" has already existed, what should I do?\nClick \"Yes\" to rename "
                           "it, \"No\" to overwrite it, \"Cancel\" to cancel the backup action.");
  Answer(*box, IDYES);
  const std::string renamed = Path("bk1") + "\\renamed.kvl";
  ChooseFile("Save backup document", renamed);
  box = NextBox({box->window});
  ASSERT_TRUE(box.has_value());
  EXPECT_NE(box->text.find(second), std::string::npos);
  Dismiss(*box, IDCANCEL);
  Quit();
  EXPECT_EQ(SavedTitles(renamed), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(fs::last_write_time(second), secondWritten);

  // Prompt to rename: the save dialog at once; cancelling it skips that folder only.
  SetSetting("FileExists", 0);
  StartWith(doc);
  Run(Action::Save);
  const std::string other = Path("bk1") + "\\other.kvl";
  ChooseFile("Save backup document", other);
  HWND dialog = WaitForDialog("Save backup document");
  ASSERT_NE(dialog, nullptr);
  Click(Child(dialog, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  Quit();
  EXPECT_EQ(SavedTitles(other), std::vector<std::string>{"Alpha"});
  EXPECT_EQ(fs::last_write_time(second), secondWritten);
}

}  // namespace
}  // namespace kvl::e2e
