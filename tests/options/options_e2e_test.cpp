// The Options dialog of the real Korvale.exe under Wine: what each page shows for the stored
// settings, its enabling rules and Apply state, and what reaches the registry and the fill hotkey.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <vector>

#include "app/action_table.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
#include "options/option_ids.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;
// How long a program start, a new window or an ending may take on a busy machine: waits return
// as soon as what they wait for holds, so a long limit costs nothing when all is well.
constexpr auto kSlow = 60s;

// True when the system lets this test have the key combination, i.e. nobody holds it.
bool HotkeyFree(UINT modifiers, UINT key) {
  constexpr int kProbeId = 0x7000;
  if (!::RegisterHotKey(nullptr, kProbeId, modifiers, key)) return false;
  ::UnregisterHotKey(nullptr, kProbeId);
  return true;
}

class OptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    SetNumber(kSettingsKey, "ShowWelcome", 0);
    SetNumber(kPluginsKey, "Count", 0);  // no plug-in to load, and so no message about one
    folder_ = fs::temp_directory_path() / "kvl-options-e2e";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    if (takenHotkey_) ::UnregisterHotKey(nullptr, kTakenId);
    korvale_.Kill();
    registry_.DeleteKeyTree(kProgramKey);
    fs::remove_all(folder_);
  }

  void SetNumber(const char* key, const char* name, std::int32_t value) {
    registry_.OpenKey(key, true)->WriteNumber(name, value);
  }
  std::optional<std::int32_t> Number(const char* key, const char* name) {
    auto opened = registry_.OpenKey(key, false);
    return opened ? opened->ReadNumber(name) : std::nullopt;
  }
  std::optional<std::string> Text(const char* key, const char* name) {
    auto opened = registry_.OpenKey(key, false);
    return opened ? opened->ReadText(name) : std::nullopt;
  }

  // Starts Korvale and waits until its start-up work has run, which is when the fill hotkey is
  // taken. The probe holds the combination for a moment: should Korvale try it just then, it is
  // refused and says so, and that run is no use to the test; Korvale is started again.
  void Start(const std::string& arguments = {}) {
    for (int run = 0; run < 3; ++run) {
      ASSERT_TRUE(korvale_.Start(WindowsPath(KVL_KORVALE_EXE), arguments));
      main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}}, kSlow);
      ASSERT_NE(main_, nullptr) << "the main window did not appear";
      HWND refused = nullptr;
      ASSERT_TRUE(WaitUntil(
          [&] {
            if (!HotkeyFree(kCtrlAlt, 'P')) return true;
            refused = FindWindowWhere({korvale_.Id(), "#32770", "Warning", {}});
            return refused != nullptr;
          },
          kSlow));
      if (refused == nullptr) return;
    }
    FAIL() << "Korvale never took the fill hotkey";
  }

  // Waits until Korvale's window has handled what came before (a sent message waits its turn).
  void Sync() {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(main_, WM_NULL, 0, 0, SMTO_NORMAL, 60000, &result);
  }

  void OpenOptions() {
    ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::Option), 0);
    dialog_ = WaitForWindow({korvale_.Id(), "#32770", "Options", {}}, kSlow);
    ASSERT_NE(dialog_, nullptr) << "the Options dialog did not open";
  }

  HWND Control(int id) { return Child(dialog_, id); }

  int CurrentPage() {
    return static_cast<int>(::SendMessageA(Control(IDC_OPT_PAGES), TCM_GETCURSEL, 0, 0));
  }

  // Keys typed on the keyboard together: pressed in order, released in reverse. They go to the
  // window in front, or to whoever holds them as a hotkey.
  static void TypeKeys(std::initializer_list<WORD> keys) {
    std::vector<INPUT> input(keys.size() * 2);
    std::size_t i = 0;
    for (WORD key : keys) {
      input[i].type = input[input.size() - 1 - i].type = INPUT_KEYBOARD;
      input[i].ki.wVk = input[input.size() - 1 - i].ki.wVk = key;
      input[input.size() - 1 - i].ki.dwFlags = KEYEVENTF_KEYUP;
      ++i;
    }
    ::SendInput(static_cast<UINT>(input.size()), input.data(), sizeof(INPUT));
  }
  static void CtrlTab() { TypeKeys({VK_CONTROL, VK_TAB}); }

  // Turns to page with the Left and Right keys on the page buttons. They are posted to the
  // buttons: unlike typed keys, which go to whatever window is in front when they are read, they
  // cannot be lost on a busy machine.
  void ShowPage(int page) {
    HWND tabs = Control(IDC_OPT_PAGES);
    for (int current = CurrentPage(); current != page; current = CurrentPage()) {
      PressKey(tabs, current < page ? VK_RIGHT : VK_LEFT);
      ASSERT_TRUE(WaitUntil([&] { return CurrentPage() != current; })) << "stuck on " << current;
    }
  }

  // A click on a check box or radio button of the page shown.
  void Toggle(int id) {
    HWND button = Control(id);
    ASSERT_TRUE(::IsWindowVisible(button)) << id;
    ::SendMessageA(button, BM_CLICK, 0, 0);
  }

  // Moves a number field with its arrow keys until it shows want.
  void SetNumberField(int id, int want) {
    HWND edit = Control(id);
    ASSERT_TRUE(WaitUntil([&] {
      const int shown = std::stoi(e2e::Text(edit));
      if (shown != want) PressKey(edit, shown < want ? VK_UP : VK_DOWN);
      return std::stoi(e2e::Text(edit)) == want;
    })) << id;
  }

  // Closes the dialog; once the main window has handled the rest of the action, the fill hotkey
  // has been taken again (or refused), so probing it cannot get in the way.
  void Close(int button) {
    Click(Control(button));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog_); }, kSlow));
    Sync();
  }

  bool ApplyEnabled() { return IsEnabled(Control(IDC_OPT_APPLY)); }

  // Takes a key combination away from Korvale while its hotkey is off.
  void TakeHotkey(UINT modifiers, UINT key) {
    takenHotkey_ = ::RegisterHotKey(nullptr, kTakenId, modifiers, key) != FALSE;
    ASSERT_TRUE(takenHotkey_);
  }

  std::string MakeDocument(const std::string& name) {
    TPassList list;
    list.UserName = "Anna";
    list.MasterPassword = "secret";
    TPassItem item;
    item.Title = "Mail";
    item.Modified = Today();
    list.AddItem(item);
    const std::string path = (folder_ / name).string();
    EXPECT_EQ(list.SaveFile(path), 0);
    return path;
  }

  void EnterPassword() {
    HWND open = WaitForWindow({korvale_.Id(), "#32770", "Open", {}}, kSlow);
    ASSERT_NE(open, nullptr) << "no password was asked for";
    SetText(Child(open, IDC_OPEN_PASS), "secret");
    Click(Child(open, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(open); }));
  }

  void Quit() {
    ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::Quit), 0);
    ASSERT_TRUE(korvale_.WaitForExit(kSlow).has_value()) << "Korvale did not end";
  }

  static constexpr int kTakenId = 0x7001;
  RegistryStore registry_{HKEY_CURRENT_USER};
  fs::path folder_;
  Program korvale_;
  HWND main_ = nullptr;
  HWND dialog_ = nullptr;
  bool takenHotkey_ = false;
};

TEST_F(OptionsTest, OkWithoutChangesSavesEverythingAndTakesTheHotkeyAgain) {
  SetNumber(kSettingsKey, "HisMaxNum", 0);
  SetNumber(kSettingsKey, "UndoStep", 0);
  // A key number above 255 names no key: Ctrl+Alt+P stands in (Start waits until it is taken).
  SetNumber(kKeysKey, "FillSys", MOD_CONTROL | MOD_SHIFT);
  SetNumber(kKeysKey, "FillMain", 0x150);
  Start();
  OpenOptions();
  EXPECT_TRUE(::IsWindowVisible(Control(IDC_OPT_LASTFILE)));
  EXPECT_EQ(CurrentPage(), 0);
  EXPECT_FALSE(ApplyEnabled());
  // A press on a link is no change of a setting.
  for (int link : {IDC_OPT_INSTALL, IDC_OPT_MOREPLUG}) {
    ::SendMessageA(Control(link), WM_LBUTTONDOWN, MK_LBUTTON, 0);
  }
  EXPECT_FALSE(ApplyEnabled());
  // A stored history number of 0 is outside the field: it shows the field's 10.
  EXPECT_EQ(e2e::Text(Control(IDC_OPT_HISTORY)), "10");
  EXPECT_EQ(::SendMessageA(Control(IDC_OPT_HOTKEY), HKM_GETHOTKEY, 0, 0),
            MAKEWORD('P', HOTKEYF_CONTROL | HOTKEYF_ALT));
  // The hotkey is free while the dialog is open.
  EXPECT_TRUE(HotkeyFree(kCtrlAlt, 'P'));
  // Whatever is in the registry now is written anew by OK.
  registry_.DeleteKeyTree(kKeysKey);
  registry_.DeleteKeyTree(kSettingsKey);
  Close(IDOK);
  EXPECT_EQ(Number(kSettingsKey, "HisMaxNum"), 10);
  EXPECT_EQ(Number(kSettingsKey, "AutoLoad"), 1);
  EXPECT_EQ(Text(kSettingsKey, "BackFile"), "^d\\^f.kvl");
  EXPECT_EQ(Number(kKeysKey, "FillSys"), 3);
  EXPECT_EQ(Number(kKeysKey, "FillMain"), 'P');
  EXPECT_FALSE(HotkeyFree(kCtrlAlt, 'P'));
  Quit();
}

TEST_F(OptionsTest, CheckBoxesSwitchTheirControlsAndEveryChangeEnablesApply) {
  Start();
  OpenOptions();

  ShowPage(1);
  EXPECT_TRUE(IsEnabled(Control(IDC_OPT_HOTKEY)));
  Toggle(IDC_OPT_FILL);
  EXPECT_FALSE(IsEnabled(Control(IDC_OPT_HOTKEY)));
  EXPECT_FALSE(IsEnabled(Control(IDC_OPT_HOTKEY_LABEL)));
  EXPECT_TRUE(ApplyEnabled());
  Click(Control(IDC_OPT_APPLY));
  ASSERT_TRUE(WaitUntil([&] { return !ApplyEnabled(); }));
  Toggle(IDC_OPT_FILL);
  EXPECT_TRUE(IsEnabled(Control(IDC_OPT_HOTKEY)));
  EXPECT_TRUE(IsEnabled(Control(IDC_OPT_HOTKEY_LABEL)));

  ShowPage(2);
  Toggle(IDC_OPT_BACKUP);
  for (int id : {IDC_OPT_EXISTS_GROUP, IDC_OPT_RENAME, IDC_OPT_OVERWRITE, IDC_OPT_ASK,
                 IDC_OPT_PATHS_GROUP, IDC_OPT_PATH1, IDC_OPT_BROWSE1, IDC_OPT_PATH2,
                 IDC_OPT_BROWSE2, IDC_OPT_PATH3, IDC_OPT_BROWSE3}) {
    EXPECT_FALSE(IsEnabled(Control(id))) << id;
  }
  for (int id : {IDC_OPT_FILENAME_GROUP, IDC_OPT_FILENAME, IDC_OPT_MACROS}) {
    EXPECT_TRUE(IsEnabled(Control(id))) << id;
  }

  ShowPage(3);
  EXPECT_FALSE(::IsWindowVisible(Control(IDC_OPT_BACKUP)));
  Toggle(IDC_OPT_UPDATE);
  EXPECT_FALSE(IsEnabled(Control(IDC_OPT_DAYS)));
  EXPECT_FALSE(IsEnabled(Control(IDC_OPT_DAYS_LABEL)));

  // Each kind of change enables Apply again once it has been used.
  struct Change {
    const char* what;
    std::function<void()> make;
  };
  const Change changes[] = {
      {"number field", [&] { SetNumberField(IDC_OPT_UNDO, 1); }},
      {"radio button", [&] { Toggle(IDC_OPT_EDIT); }},
      {"path", [&] { SetText(Control(IDC_OPT_PATH2), "D:\\Safe\\"); }},
      {"hotkey", [&] { PressKey(Control(IDC_OPT_HOTKEY), 'K'); }},
  };
  const int pages[] = {0, 1, 2, 1};
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    ShowPage(pages[i]);
    Click(Control(IDC_OPT_APPLY));
    ASSERT_TRUE(WaitUntil([&] { return !ApplyEnabled(); }));
    if (i == 2) Toggle(IDC_OPT_BACKUP);  // the paths are off since the box was cleared
    if (i == 2) Click(Control(IDC_OPT_APPLY));
    ASSERT_TRUE(WaitUntil([&] { return !ApplyEnabled(); }));
    changes[i].make();
    EXPECT_TRUE(WaitUntil([&] { return ApplyEnabled(); })) << changes[i].what;
  }
  Close(IDCANCEL);
  Quit();
}

TEST_F(OptionsTest, UncheckedFillingLeavesTheHotkeyFreeWithoutAMessage) {
  Start();
  OpenOptions();
  ShowPage(1);
  Toggle(IDC_OPT_FILL);
  Close(IDOK);
  EXPECT_EQ(Number(kSettingsKey, "AllowFill"), 0);
  EXPECT_FALSE(WaitForMessageBox({korvale_.Id(), "", "", {}}, 1500ms).has_value());
  EXPECT_TRUE(HotkeyFree(kCtrlAlt, 'P'));
  Quit();
}

TEST_F(OptionsTest, AHotkeyTakenMeanwhileGivesTheRegistrationMessage) {
  Start();
  OpenOptions();
  TakeHotkey(kCtrlAlt, 'P');
  Close(IDCANCEL);
  auto box = WaitForMessageBox({korvale_.Id(), "", "", {}}, kSlow);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Warning");
  EXPECT_EQ(box->text,
            "Register hotkey failed!\nPlease reset a hotkey in Options.\nOr you can't use the "
            "password filling function.");
  Answer(*box, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }));
  Quit();
}

TEST_F(OptionsTest, ANewHotkeyIsStoredTakenAndOpensTheFillDialog) {
  Start("\"" + MakeDocument("a.kvl") + "\"");
  EnterPassword();
  OpenOptions();
  ShowPage(1);
  HWND hotkey = Control(IDC_OPT_HOTKEY);
  // A key alone would be taken from every program: the box makes it Ctrl+Alt and the key.
  ::PostMessageA(hotkey, WM_KEYDOWN, 'J', 1 | ::MapVirtualKeyA('J', MAPVK_VK_TO_VSC) << 16);
  ::PostMessageA(hotkey, WM_KEYUP, 'J',
                 1 | ::MapVirtualKeyA('J', MAPVK_VK_TO_VSC) << 16 | 3u << 30);
  ASSERT_TRUE(WaitUntil([&] {
    return ::SendMessageA(hotkey, HKM_GETHOTKEY, 0, 0) ==
           MAKEWORD('J', HOTKEYF_CONTROL | HOTKEYF_ALT);
  }));
  // Held down, as the control sees them: Ctrl, Shift, then K.
  const UINT keys[] = {VK_CONTROL, VK_SHIFT, 'K'};
  for (UINT key : keys) {
    ::PostMessageA(hotkey, WM_KEYDOWN, key, 1 | ::MapVirtualKeyA(key, MAPVK_VK_TO_VSC) << 16);
  }
  ASSERT_TRUE(WaitUntil([&] {
    return ::SendMessageA(hotkey, HKM_GETHOTKEY, 0, 0) ==
           MAKEWORD('K', HOTKEYF_CONTROL | HOTKEYF_SHIFT);
  }));
  EXPECT_TRUE(ApplyEnabled());
  for (UINT key : keys) {
    ::PostMessageA(hotkey, WM_KEYUP, key,
                   1 | ::MapVirtualKeyA(key, MAPVK_VK_TO_VSC) << 16 | 3u << 30);
  }
  Close(IDOK);
  EXPECT_EQ(Number(kKeysKey, "FillSys"), MOD_CONTROL | MOD_SHIFT);
  EXPECT_EQ(Number(kKeysKey, "FillMain"), 'K');
  EXPECT_FALSE(HotkeyFree(MOD_CONTROL | MOD_SHIFT, 'K'));
  EXPECT_TRUE(HotkeyFree(kCtrlAlt, 'P'));

  // Pressed on the keyboard, the new combination opens the fill dialog. A press lost on a busy
  // machine is made again; a second press would only bring an open dialog to the front.
  HWND fill = nullptr;
  for (int press = 0; press < 4 && fill == nullptr; ++press) {
    TypeKeys({VK_CONTROL, VK_SHIFT, 'K'});
    fill = WaitForWindow({korvale_.Id(), "#32770", "Password filling", {}}, 15s);
  }
  ASSERT_NE(fill, nullptr) << "the new hotkey opened no fill dialog";
  Click(Child(fill, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(fill); }));
  Quit();
}

TEST_F(OptionsTest, LoweringTheHistoryNumberKeepsTheNewestStyles) {
  SetNumber(kHistoryKey, "Count", 10);
  for (int i = 1; i <= 10; ++i) {
    registry_.OpenKey(kHistoryKey, true)
        ->WriteText(std::to_string(i), "style " + std::to_string(i));
  }
  Start();
  OpenOptions();
  SetNumberField(IDC_OPT_HISTORY, 3);
  Click(Control(IDC_OPT_APPLY));
  ASSERT_TRUE(WaitUntil([&] { return Number(kHistoryKey, "Count") == 3; }));
  auto history = registry_.OpenKey(kHistoryKey, false);
  EXPECT_EQ(history->ReadText("1"), "style 1");
  EXPECT_EQ(history->ReadText("3"), "style 3");
  EXPECT_FALSE(history->ReadText("4").has_value());
  EXPECT_EQ(Number(kSettingsKey, "HisMaxNum"), 3);
  Close(IDCANCEL);
  Quit();
}

TEST_F(OptionsTest, CancelAfterApplyKeepsWhatWasApplied) {
  Start();
  OpenOptions();
  Toggle(IDC_OPT_CORRECT);
  Click(Control(IDC_OPT_APPLY));
  ASSERT_TRUE(WaitUntil([&] { return Number(kSettingsKey, "AutoCheck") == 1; }));
  Toggle(IDC_OPT_CLOSEMIN);
  Close(IDCANCEL);
  EXPECT_EQ(Number(kSettingsKey, "CloseMin"), 0);
  // The program holds the applied value, not the cancelled one.
  OpenOptions();
  EXPECT_TRUE(IsChecked(Control(IDC_OPT_CORRECT)));
  EXPECT_FALSE(IsChecked(Control(IDC_OPT_CLOSEMIN)));
  Close(IDCANCEL);
  Quit();
}

TEST_F(OptionsTest, APickedFolderGetsItsBackslash) {
  fs::create_directories("C:\\Backup");
  Start();
  OpenOptions();
  ShowPage(2);
  Click(Control(IDC_OPT_BROWSE2));
  HWND picker = WaitForWindow({korvale_.Id(), "#32770", "", {dialog_}}, kSlow);
  ASSERT_NE(picker, nullptr) << "no folder picker";
  const char folder[] = "C:\\Backup";
  void* remote = CopyIntoProcess(picker, folder, sizeof folder);
  ASSERT_NE(remote, nullptr);
  ::SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(remote));
  Click(Child(picker, IDOK));
  EXPECT_TRUE(WaitUntil([&] { return e2e::Text(Control(IDC_OPT_PATH2)) == "C:\\Backup\\"; }));
  EXPECT_TRUE(ApplyEnabled());
  Close(IDOK);
  EXPECT_EQ(Text(kSettingsKey, "BackPath2"), "C:\\Backup\\");
  Quit();
  fs::remove_all("C:\\Backup");
}

// Selections count characters: one beyond ASCII counts once, though it takes bytes more in UTF-8.
TEST_F(OptionsTest, MacroMenuInsertsAfterTheSelection) {
  struct Case {
    std::string text;
    int start, end;
    std::string inserted;
  };
  const std::string backup = "\xD0\x91\xD1\x8D\xD0\xBA\xD0\xB0\xD0\xBF";  // five letters
  const Case cases[] = {
      {"abc.kvl", 0, 3, "abc^d.kvl"},
      {backup + ".kvl", 0, 5, backup + "^d.kvl"},
      {backup + ".kvl", 5, 5, backup + "^d.kvl"},
  };
  Start();
  OpenOptions();
  ShowPage(2);
  HWND edit = Control(IDC_OPT_FILENAME);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    SetText(edit, c.text);
    ::SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(c.start), c.end);
    Click(Control(IDC_OPT_MACROS));
    HWND menu = WaitForWindow({korvale_.Id(), "#32768", "", {}});
    ASSERT_NE(menu, nullptr) << "no macro menu";
    ::PostMessageA(menu, WM_CHAR, 'd', 1);
    ASSERT_TRUE(WaitUntil([&] { return e2e::Text(edit) == c.inserted; })) << e2e::Text(edit);
    const auto selection = static_cast<DWORD>(::SendMessageA(edit, EM_GETSEL, 0, 0));
    EXPECT_EQ(LOWORD(selection), c.end);
    EXPECT_EQ(HIWORD(selection), c.end + 2);
  }
  Close(IDCANCEL);
  Quit();
}

// Every control changed away from what it showed, OK, and each setting read back.
TEST_F(OptionsTest, EverySettingReachesTheRegistryAndTakesEffect) {
  const std::string doc = MakeDocument("a.kvl");
  RegistryStore classes(HKEY_CLASSES_ROOT);
  Start("\"" + doc + "\"");
  EnterPassword();
  EXPECT_TRUE(classes.KeyExists(".kvl"));

  OpenOptions();
  for (int id : {IDC_OPT_LASTFILE, IDC_OPT_CORRECT, IDC_OPT_STRONG, IDC_OPT_CLEANCLIP,
                 IDC_OPT_REGTYPE, IDC_OPT_CLOSEMIN, IDC_OPT_WELCOME}) {
    Toggle(id);
  }
  SetNumberField(IDC_OPT_UNDO, 5);
  SetNumberField(IDC_OPT_HISTORY, 8);
  ShowPage(1);
  ::SendMessageA(Control(IDC_OPT_HOTKEY), HKM_SETHOTKEY,
                 MAKEWORD(VK_F9, HOTKEYF_ALT | HOTKEYF_SHIFT), 0);
  Toggle(IDC_OPT_EDIT);
  Toggle(IDC_OPT_FILL);
  ShowPage(2);
  Toggle(IDC_OPT_ASK);
  SetText(Control(IDC_OPT_FILENAME), "^f-^d.kvl");
  SetText(Control(IDC_OPT_PATH1), "D:\\One\\");
  SetText(Control(IDC_OPT_PATH2), "Two\\");
  SetText(Control(IDC_OPT_PATH3), "E:\\Three\\");
  Toggle(IDC_OPT_BACKUP);
  ShowPage(3);
  SetNumberField(IDC_OPT_DAYS, 33);
  Toggle(IDC_OPT_UPDATE);
  Close(IDOK);

  struct Stored {
    const char* name;
    std::int32_t value;
  };
  const Stored numbers[] = {
      {"AutoLoad", 0},  {"AutoCheck", 1},   {"CleanClip", 0}, {"RegFileType", 0},
      {"CloseMin", 1},  {"ShowWelcome", 1}, {"UndoStep", 5},  {"HisMaxNum", 8},
      {"AllowFill", 0}, {"DblPassList", 0}, {"AutoBack", 0},  {"FileExists", 2},
      {"CheckDate", 0}, {"DateNum", 33},    {"StrongNew", 0},
  };
  for (const Stored& s : numbers) EXPECT_EQ(Number(kSettingsKey, s.name), s.value) << s.name;
  EXPECT_EQ(Text(kSettingsKey, "BackFile"), "^f-^d.kvl");
  EXPECT_EQ(Text(kSettingsKey, "BackPath1"), "D:\\One\\");
  EXPECT_EQ(Text(kSettingsKey, "BackPath2"), "Two\\");
  EXPECT_EQ(Text(kSettingsKey, "BackPath3"), "E:\\Three\\");
  EXPECT_EQ(Number(kKeysKey, "FillSys"), MOD_ALT | MOD_SHIFT);
  EXPECT_EQ(Number(kKeysKey, "FillMain"), VK_F9);

  // In effect: the document type is no longer registered, and Enter (as a double click) on an
  // item edits it.
  EXPECT_FALSE(classes.KeyExists(".kvl"));
  HWND tree = Child(main_, IDC_MAIN_TREE);
  ASSERT_TRUE(WaitUntil([&] {
    PressKey(tree, VK_HOME);
    PressKey(tree, VK_DOWN);
    return e2e::Text(Child(main_, IDC_TXT_TITLE)) == "Mail";
  }));
  PressKey(tree, VK_RETURN);
  HWND edit = WaitForWindow({korvale_.Id(), "#32770", "Edit the item", {}});
  ASSERT_NE(edit, nullptr) << "Enter did not edit the item";
  Click(Child(edit, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(edit); }));
  Quit();
}

TEST_F(OptionsTest, CtrlTabAndTheArrowKeysOnThePageButtonsTurnThePages) {
  Start();
  OpenOptions();
  const int firstOnPage[] = {IDC_OPT_LASTFILE, IDC_OPT_FILL, IDC_OPT_BACKUP, IDC_OPT_UPDATE};
  const auto expectShown = [&](int page) {
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(::IsWindowVisible(Control(firstOnPage[p])) != FALSE, p == page) << p;
    }
  };
  for (int turn = 1; turn <= 4; ++turn) {
    const int page = turn % 4;
    // Typed keys go to the window in front when they are read: on a busy machine one can go
    // elsewhere and be lost. A turn that has not shown within a generous time is typed again.
    for (int typed = 0; typed < 3 && CurrentPage() != page; ++typed) {
      ASSERT_TRUE(WaitUntil([&] {
        ::SetForegroundWindow(dialog_);
        return ::GetForegroundWindow() == dialog_;
      }));
      CtrlTab();
      WaitUntil([&] { return CurrentPage() == page; });
    }
    ASSERT_EQ(CurrentPage(), page) << turn;
    expectShown(page);
  }

  // With the keyboard on the page buttons, Left and Right turn the pages and the keyboard stays
  // there; the strip does not wrap round.
  HWND tabs = Control(IDC_OPT_PAGES);
  ::SendMessageA(dialog_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(tabs), TRUE);
  const auto focus = [&] {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    ::GetGUIThreadInfo(::GetWindowThreadProcessId(dialog_, nullptr), &info);
    return info.hwndFocus;
  };
  ASSERT_TRUE(WaitUntil([&] { return focus() == tabs; }));
  const struct {
    UINT key;
    int page;
  } presses[] = {{VK_LEFT, 0},  {VK_RIGHT, 1}, {VK_RIGHT, 2},
                 {VK_RIGHT, 3}, {VK_RIGHT, 3}, {VK_LEFT, 2}};
  for (const auto& press : presses) {
    PressKey(tabs, press.key);
    // Keys posted to one window are handled in order: a press that must leave the page as it
    // was is confirmed by the next one's turn.
    ASSERT_TRUE(WaitUntil([&] { return CurrentPage() == press.page; })) << press.page;
    expectShown(press.page);
    EXPECT_EQ(focus(), tabs);
  }
  Close(IDCANCEL);
  Quit();
}

}  // namespace
}  // namespace kvl::e2e
