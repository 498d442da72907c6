// Password filling in the real Korvale.exe under Wine: the fill hotkey pressed over a small
// login form of the tests, the fill dialog, what the form receives; copying an item's texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <tuple>

#include "app/action_table.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
#include "fill/fill_ids.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "win/clipboard.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kStyleError[] =
    "Filling style error!\nPlease follow the introduction in the help file.";
constexpr int kFormField1 = 101, kFormField2 = 102;
constexpr int kTestHotkeyId = 7;
constexpr UINT kFormHang = WM_APP + 7;  // makes the login form stop handling messages

// True when window's thread takes a message within ms.
bool Answers(HWND window, UINT ms) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, ms, &ignored) != 0;
}

std::string ReadFile(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The fill hotkey as the user presses it: real key events, Ctrl+Alt+P down and up.
void PressFillHotkey() {
  const WORD keys[] = {VK_CONTROL, VK_MENU, 'P'};
  INPUT input[6] = {};
  for (int i = 0; i < 3; ++i) {
    input[i].type = input[5 - i].type = INPUT_KEYBOARD;
    input[i].ki.wVk = input[5 - i].ki.wVk = keys[i];
    input[5 - i].ki.dwFlags = KEYEVENTF_KEYUP;
  }
  ::SendInput(6, input, sizeof(INPUT));
}

HWND TreeCaret(HWND tree, WPARAM which) {
  DWORD_PTR item = 0;
  ::SendMessageTimeoutA(tree, TVM_GETNEXTITEM, which, 0, SMTO_ABORTIFHUNG, 5000, &item);
  return reinterpret_cast<HWND>(item);
}

LRESULT ListSelection(HWND list) {
  DWORD_PTR selected = 0;
  ::SendMessageTimeoutA(list, LB_GETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 5000, &selected);
  return static_cast<LRESULT>(selected);
}

class FillTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    registry_.OpenKey(kPluginsKey, true)->WriteNumber("Count", 0);  // no plug-ins to load
    folder_ = fs::temp_directory_path() / "kvl-fill-e2e";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // Items in order: Bank (1), Login (2).
    TPassList list;
    list.UserName = "Anna";
    list.MasterPassword = "secret";
    for (auto [title, user, password] :
         {std::tuple{"Login", "bob", "x1"}, std::tuple{"Bank", "anna", "pw2"}}) {
      TPassItem item;
      item.Title = title;
      item.User = user;
      item.Password = password;
      item.Modified = Today();
      list.AddItem(item);
    }
    doc_ = Path("a.kvl");
    ASSERT_EQ(list.SaveFile(doc_), 0);
    SetSetting("AutoBack", 0);
    SetSetting("CheckDate", 0);
  }
  void TearDown() override {
    for (Program* p : {&korvale_, &form_}) p->Kill();
    if (own_ != nullptr) ::DestroyWindow(own_);
    registry_.DeleteKeyTree(kProgramKey);
    fs::remove_all(folder_);
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  void SetSetting(const char* name, std::int32_t value) {
    registry_.OpenKey(kSettingsKey, true)->WriteNumber(name, value);
  }

  void Start(const std::string& arguments = {}) {
    ASSERT_TRUE(korvale_.Start(WindowsPath(KVL_KORVALE_EXE), arguments));
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}});
    ASSERT_NE(main_, nullptr);
  }

  void StartWithDocument() {
    Start("\"" + doc_ + "\"");
    HWND open = WaitForWindow({korvale_.Id(), "#32770", "Open", {}});
    ASSERT_NE(open, nullptr) << "no password was asked for";
    SetText(Child(open, IDC_OPEN_PASS), "secret");
    Click(Child(open, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(open); }));
  }

  void Quit() {
    ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::Quit), 0);
    ASSERT_TRUE(korvale_.WaitForExit().has_value());
  }

  // Selects the item at position (0: the document's node) in the main window's tree. The keys
  // go again only after the window had a moment to show the last ones, so that a slow window
  // never gets a growing backlog of them.
  void SelectInTree(int position, const std::string& title) {
    HWND tree = Child(main_, IDC_MAIN_TREE);
    const auto selected = [&] {
      if (position == 0) return TreeCaret(tree, TVGN_CARET) == TreeCaret(tree, TVGN_ROOT);
      return Text(Child(main_, IDC_TXT_TITLE)) == title;
    };
    const bool done = WaitUntil([&] {
      PressKey(tree, VK_HOME);
      for (int i = 0; i < position; ++i) PressKey(tree, VK_DOWN);
      return WaitUntil(selected, std::chrono::seconds(1));
    });
    if (done) return;
    std::string seen = "tree:";
    for (const std::string& text : TreeTexts(tree)) seen += " [" + text + "]";
    seen += "; title shown: [" + Text(Child(main_, IDC_TXT_TITLE)) + "]";
    if (HWND box = FindWindowWhere({korvale_.Id(), "#32770", "", {main_}})) {
      seen += "; a window in front: [" + Text(box) + "]";
    }
    FAIL() << "item " << position << " (" << title << ") was not selected; " << seen;
  }

  // Starts the login form and waits until it is in front with the focus where the options say:
  // the first field, the second (--second), the form itself (--browser) or nowhere (--no-focus).
  void StartForm(const std::string& options = {}) {
    output_ = Path("form.txt");
    ASSERT_TRUE(form_.Start(WindowsPath(KVL_LOGIN_FORM_EXE), "\"" + output_ + "\" " + options));
    formWindow_ = WaitForWindow({form_.Id(), "LoginForm", "", {}});
    ASSERT_NE(formWindow_, nullptr);
    BringToFront(formWindow_);
    auto has = [&](const char* option) { return options.find(option) != std::string::npos; };
    auto focused = [&] {
      HWND focus = Child(formWindow_, has("--second") ? kFormField2 : kFormField1);
      if (has("--browser")) focus = formWindow_;
      if (has("--no-focus")) focus = nullptr;
      GUITHREADINFO info{};
      info.cbSize = sizeof info;
      return ::GetGUIThreadInfo(::GetWindowThreadProcessId(formWindow_, nullptr), &info) &&
             info.hwndFocus == focus && info.hwndActive == formWindow_;
    };
    ASSERT_TRUE(WaitUntil(focused)) << "the form's focus is not where it starts";
  }

  // What the form wrote when its button fired; empty when it never did. The file is read until it
  // opens: the form's rename may be under way at the first look.
  std::string FormOutput() {
    std::string text;
    WaitUntil([&] { return fs::exists(output_) && !(text = ReadFile(output_)).empty(); });
    return text;
  }

  static void BringToFront(HWND window) {
    ASSERT_TRUE(WaitUntil([&] {
      ::SetForegroundWindow(window);
      return ::GetForegroundWindow() == window;
    }));
  }

  HWND WaitForFillDialog(std::vector<HWND> except = {}) {
    return WaitForWindow({korvale_.Id(), "#32770", "Password filling", std::move(except)});
  }

  // Presses the fill hotkey and clicks "&Fill it" once the dialog offers it; the dialog, or null
  // when none opened.
  HWND FillFromDialog() {
    PressFillHotkey();
    HWND dialog = WaitForFillDialog();
    EXPECT_NE(dialog, nullptr) << "the hotkey opened no fill dialog";
    if (dialog == nullptr) return nullptr;
    EXPECT_TRUE(WaitUntil([&] { return IsEnabled(Child(dialog, IDOK)); }));
    Click(Child(dialog, IDOK));
    return dialog;
  }

  std::optional<MessageBoxSeen> NextBox(std::vector<HWND> known) {
    return WaitForMessageBox({korvale_.Id(), "#32770", "", std::move(known)});
  }

  void Dismiss(const MessageBoxSeen& box) {
    Answer(box, IDOK);
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box.window); }));
  }

  // A window of the test's own process, which must never receive anything of a fill.
  HWND OwnWindow() {
    own_ = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 300, 200, 60,
                             nullptr, nullptr, nullptr, nullptr);
    return own_;
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  fs::path folder_;
  std::string doc_;
  std::string output_;
  Program korvale_;
  Program form_;
  HWND main_ = nullptr;
  HWND formWindow_ = nullptr;
  HWND own_ = nullptr;
};

TEST_F(FillTest, TheHotkeyFillsTheFormInFrontWithTheSelectedItem) {
  StartWithDocument();
  SelectInTree(2, "Login");
  StartForm();
  PressFillHotkey();
  HWND dialog = WaitForFillDialog();
  ASSERT_NE(dialog, nullptr) << "the hotkey opened no fill dialog";
  HWND ok = Child(dialog, IDOK);
  EXPECT_TRUE(WaitUntil([&] { return ListSelection(Child(dialog, IDC_FILL_LIST)) == 1; }));
  EXPECT_TRUE(IsEnabled(ok));
  EXPECT_EQ(Text(ok), "&Fill it");
  EXPECT_EQ(Text(Child(dialog, IDC_FILL_TEXT)), "^n^t^p^r");
  EXPECT_TRUE(WaitUntil([&] { return !IsEnabled(formWindow_); }));

  Click(ok);
  EXPECT_EQ(FormOutput(), "bob\nx1\n");
  EXPECT_TRUE(IsEnabled(formWindow_));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  Quit();
}

// The form is a plain window: disabling it while the dialog is open takes the focus from its
// field, and nothing but the fill gives it back.
TEST_F(FillTest, TheFillTypesIntoTheFieldThatHadTheFocusAtTheHotkey) {
  StartWithDocument();
  SelectInTree(2, "Login");
  struct Case {
    const char* options;
    const char* style;
    const char* received;  // what the form wrote; empty: nothing may have been typed
  };
  const Case cases[] = {
      {"--second", "^p^r", "\nx1\n"},
      // A browser-like window keeps the focus on itself and takes the characters there.
      {"--browser", "^n^t^p^r", "bob\nx1\n"},
      // The remembered field is gone by the time the dialog gives the form back.
      {"--vanish", "^n^t^p^r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    StartForm(c.options);
    PressFillHotkey();
    HWND dialog = WaitForFillDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return IsEnabled(Child(dialog, IDOK)); }));
    SetText(Child(dialog, IDC_FILL_TEXT), c.style);
    Click(Child(dialog, IDOK));
    if (*c.received != '\0') {
      EXPECT_EQ(FormOutput(), c.received);
    } else {
      auto box = NextBox({dialog});
      ASSERT_TRUE(box.has_value())
          << "the lost focus was not reported; the form got " << ReadFile(output_);
      EXPECT_EQ(box->text,
                "Password filling stopped: the field being filled no longer has the keyboard "
                "focus.\nClick into the field to fill and press the hotkey again.");
      Dismiss(*box);
      EXPECT_EQ(Text(Child(formWindow_, kFormField2)), "");
      EXPECT_FALSE(fs::exists(output_));
    }
    form_.Kill();
    fs::remove(output_);
  }

  // With nothing focused at the hotkey there is nothing to fill: no dialog, a message.
  StartForm("--no-focus");
  PressFillHotkey();
  auto box = NextBox({});
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->text,
            "No field of the window in front has the keyboard focus.\nClick into the first field "
            "to fill, then press the hotkey again.");
  Dismiss(*box);
  EXPECT_EQ(FindWindowWhere({korvale_.Id(), "#32770", "Password filling", {}}), nullptr);
  EXPECT_TRUE(IsEnabled(formWindow_));
  EXPECT_EQ(Text(Child(formWindow_, kFormField1)), "");
  EXPECT_FALSE(fs::exists(output_));
  Quit();
}

// Passwords of any script in a strong document: a Unicode field takes them as they are, an emoji
// past U+FFFF as both halves of its surrogate pair. A field of the system's ANSI code page
// (Windows-1252 here) has no Cyrillic: the fill stops before that field, says so and types none
// of its text, rather than "?" for each letter.
TEST_F(FillTest, AUnicodeFieldTakesAnyCharacterAndAnAnsiFieldOnlyItsCodePage) {
  constexpr char kCyrillic[] = "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C";  // пароль
  constexpr char kEmoji[] = "\xD0\xBA\xD0\xBB\xD1\x8E\xD1\x87\xF0\x9F\x94\x91";     // ключ🔑
  TPassList list;
  list.Format = DocumentFormat::kStrong;
  list.StrongCosts = {1, 8, 1};
  list.UserName = "Anna";
  list.MasterPassword = "secret";
  // Items in order: Cyrillic (1), Emoji (2).
  for (auto [title, password] : {std::pair{"Cyrillic", kCyrillic}, std::pair{"Emoji", kEmoji}}) {
    TPassItem item;
    item.Title = title;
    item.User = "bob";
    item.Password = password;
    item.Modified = Today();
    list.AddItem(item);
  }
  doc_ = Path("unicode.kvl");
  ASSERT_EQ(list.SaveFile(doc_), 0);
  StartWithDocument();

  struct Case {
    int position;
    const char* title;
    const char* password;
  };
  for (const Case& c : {Case{1, "Cyrillic", kCyrillic}, Case{2, "Emoji", kEmoji}}) {
    SCOPED_TRACE(c.title);
    SelectInTree(c.position, c.title);
    StartForm("--unicode");
    ASSERT_NE(FillFromDialog(), nullptr);
    EXPECT_EQ(FormOutput(), std::string("bob\n") + c.password + "\n");
    form_.Kill();
    fs::remove(output_);
  }

  SelectInTree(1, "Cyrillic");
  StartForm();
  HWND dialog = FillFromDialog();
  ASSERT_NE(dialog, nullptr);
  auto box = NextBox({dialog});
  ASSERT_TRUE(box.has_value()) << "the stop was not reported; the form got " << ReadFile(output_);
  EXPECT_EQ(box->text.rfind("Password filling stopped: the field being filled takes only "
                            "characters of the code page ",
                            0),
            0u)
      << box->text;
  Dismiss(*box);
  EXPECT_EQ(Text(Child(formWindow_, kFormField1)), "bob");
  EXPECT_EQ(Text(Child(formWindow_, kFormField2)), "");
  EXPECT_FALSE(fs::exists(output_));
  Quit();
}

TEST_F(FillTest, AHungTargetDoesNotHangKorvale) {
  StartWithDocument();
  SelectInTree(2, "Login");
  StartForm();
  ::PostMessageA(formWindow_, kFormHang, 0, 0);
  ASSERT_TRUE(WaitUntil([&] { return !Answers(formWindow_, 200); }));
  PressFillHotkey();
  HWND dialog = WaitForFillDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(Answers(main_, 5000)) << "Korvale waits for the hung program";
  Click(Child(dialog, IDCANCEL));
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  EXPECT_TRUE(Answers(main_, 5000)) << "Korvale waits for the hung program";
  form_.Kill();
  Quit();
}

// The form hangs only after the dialog has disabled it: giving it back, on Cancel or on Fill it,
// must not wait for it. Fill it then stops with a message, having typed nothing.
TEST_F(FillTest, ATargetThatHangsWhileDisabledIsGivenBackWithoutWaiting) {
  StartWithDocument();
  SelectInTree(2, "Login");
  for (const int button : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(button == IDOK ? "Fill it" : "Cancel");
    StartForm();
    PressFillHotkey();
    HWND dialog = WaitForFillDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return !IsEnabled(formWindow_); }));
    ASSERT_TRUE(WaitUntil([&] { return IsEnabled(Child(dialog, IDOK)); }));
    ::PostMessageA(formWindow_, kFormHang, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !Answers(formWindow_, 200); }));
    Click(Child(dialog, button));
    if (button == IDOK) {
      // The stop is reported before the dialog's own loop ends.
      auto box = NextBox({dialog});
      ASSERT_TRUE(box.has_value()) << "the stopped fill was not reported";
      EXPECT_TRUE(Answers(main_, 5000)) << "Korvale waits for the hung program";
      EXPECT_EQ(box->text.rfind("Password filling stopped", 0), 0u) << box->text;
      Dismiss(*box);
    }
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
    EXPECT_TRUE(Answers(main_, 5000)) << "Korvale waits for the hung program";
    form_.Kill();
    EXPECT_FALSE(fs::exists(output_));
  }
  Quit();
}

// The tray menu reaches the main window while the fill dialog is open: an item deleted then must
// not change what the dialog types.
TEST_F(FillTest, ADeleteWhileTheDialogIsOpenDoesNotChangeWhatIsTyped) {
  StartWithDocument();
  SelectInTree(1, "Bank");
  StartForm();
  PressFillHotkey();
  HWND dialog = WaitForFillDialog();
  ASSERT_NE(dialog, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return ListSelection(Child(dialog, IDC_FILL_LIST)) == 0; }));
  ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::Delete), 0);
  auto box = NextBox({dialog});
  ASSERT_TRUE(box.has_value()) << "the delete was not asked for";
  Answer(*box, IDYES);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }));
  ASSERT_TRUE(WaitUntil([&] { return Text(Child(main_, IDC_TXT_TITLE)) == "Login"; }));
  BringToFront(dialog);
  Click(Child(dialog, IDOK));
  EXPECT_EQ(FormOutput(), "anna\npw2\n");
  // The document is changed now: the test ends without saving it.
}

TEST_F(FillTest, DialogWithoutAPickStyleErrorsSecondPressAndCancel) {
  StartWithDocument();
  SelectInTree(0, "");
  StartForm();
  PressFillHotkey();
  HWND dialog = WaitForFillDialog();
  ASSERT_NE(dialog, nullptr);
  HWND list = Child(dialog, IDC_FILL_LIST);
  HWND ok = Child(dialog, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !IsEnabled(formWindow_); }));
  // The document's node was selected: nothing picked, "&Fill it" off until a pick.
  EXPECT_EQ(ListSelection(list), LB_ERR);
  EXPECT_FALSE(IsEnabled(ok));
  ::SendMessageA(list, LB_SETCURSEL, 1, 0);
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILL_LIST, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(list));
  EXPECT_TRUE(WaitUntil([&] { return IsEnabled(ok); }));

  // The macro menu inserts after the selection and selects the code; "^h" leaves a caret.
  HWND style = Child(dialog, IDC_FILL_TEXT);
  SetText(style, "^n^t");
  ::SendMessageA(style, CB_SETEDITSEL, 0, MAKELPARAM(4, 4));
  ::PostMessageA(dialog, WM_COMMAND, IDC_MNU_NAME, 0);
  EXPECT_TRUE(WaitUntil([&] { return Text(style) == "^n^t^n"; }));
  EXPECT_EQ(::SendMessageA(style, CB_GETEDITSEL, 0, 0), MAKELRESULT(4, 6));
  ::PostMessageA(dialog, WM_COMMAND, IDC_MNU_HEX, 0);
  EXPECT_TRUE(WaitUntil([&] { return Text(style) == "^n^t^n^h"; }));
  EXPECT_EQ(::SendMessageA(style, CB_GETEDITSEL, 0, 0), MAKELRESULT(8, 8));
  // The box counts characters, not bytes of UTF-8: the code goes after the whole word.
  SetText(style, "Пароль^t");
  ::SendMessageW(style, CB_SETEDITSEL, 0, MAKELPARAM(6, 6));
  ::PostMessageA(dialog, WM_COMMAND, IDC_MNU_NAME, 0);
  EXPECT_TRUE(WaitUntil([&] { return Text(style) == "Пароль^n^t"; }));
  EXPECT_EQ(::SendMessageW(style, CB_GETEDITSEL, 0, 0), MAKELRESULT(6, 8));

  // Every style error keeps the dialog open and the form disabled; nothing is typed.
  for (const char* text : {"", "^x", "^h4", "ab^"}) {
    SCOPED_TRACE(text);
    SetText(style, text);
    Click(ok);
    auto box = NextBox({dialog});
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->caption, "Warning");
    EXPECT_EQ(box->text, kStyleError);
    Dismiss(*box);
    EXPECT_TRUE(::IsWindow(dialog));
    EXPECT_FALSE(IsEnabled(formWindow_));
  }

  // A second press while the dialog is open brings it back to the front; no second dialog.
  HWND own = OwnWindow();
  BringToFront(own);
  PressFillHotkey();
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == dialog; }));
  EXPECT_EQ(FindWindowWhere({korvale_.Id(), "#32770", "Password filling", {dialog}}), nullptr);

  // Cancel gives the form back, enabled and in front.
  Click(Child(dialog, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }));
  EXPECT_TRUE(WaitUntil([&] { return IsEnabled(formWindow_); }));
  EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == formWindow_; }));
  EXPECT_FALSE(fs::exists(output_));
  EXPECT_EQ(Text(Child(formWindow_, kFormField1)), "");
  EXPECT_EQ(Text(own), "");
  Quit();
}

TEST_F(FillTest, TypingStopsWhenAnotherProgramComesToTheFront) {
  StartWithDocument();
  SelectInTree(2, "Login");
  HWND own = OwnWindow();
  StartForm("--switch " + std::to_string(reinterpret_cast<std::uintptr_t>(own)));
  HWND dialog = FillFromDialog();
  ASSERT_NE(dialog, nullptr);
  auto box = NextBox({dialog});
  ASSERT_TRUE(box.has_value()) << "the stop was not reported";
  EXPECT_EQ(box->text,
            "Password filling stopped: another window came to the front before the whole text "
            "was typed.");
  Dismiss(*box);
  // The form took the first character, then the user switched: nothing more went anywhere.
  EXPECT_TRUE(WaitUntil([&] { return Text(Child(formWindow_, kFormField1)) == "b"; }));
  EXPECT_EQ(Text(Child(formWindow_, kFormField2)), "");
  EXPECT_EQ(Text(own), "");
  EXPECT_FALSE(fs::exists(output_));
  Quit();
}

TEST_F(FillTest, TheHotkeyDoesNothingWithoutADocument) {
  SetSetting("ShowWelcome", 0);
  Start();
  StartForm();
  PressFillHotkey();
  // Input is handled in order: once a key typed after the hotkey reached the form, the hotkey's
  // message waits in Korvale's queue, before an action posted now.
  INPUT key[2] = {};
  key[0].type = key[1].type = INPUT_KEYBOARD;
  key[0].ki.wVk = key[1].ki.wVk = 'Z';
  key[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ::SendInput(2, key, sizeof(INPUT));
  ASSERT_TRUE(WaitUntil([&] { return !Text(Child(formWindow_, kFormField1)).empty(); }));
  ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::New), 0);
  HWND newDialog = WaitForWindow({korvale_.Id(), "#32770", "New User", {}});
  ASSERT_NE(newDialog, nullptr);
  EXPECT_EQ(FindWindowWhere({korvale_.Id(), "#32770", "Password filling", {}}), nullptr);
  EXPECT_TRUE(IsEnabled(formWindow_));
  Click(Child(newDialog, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(newDialog); }));
  Quit();
}

TEST_F(FillTest, HotkeyRegistrationFollowsAllowFillAndReportsATakenCombination) {
  // AllowFill off: nothing is registered and nothing shown (the password is the first question).
  SetSetting("AllowFill", 0);
  StartWithDocument();
  EXPECT_TRUE(::RegisterHotKey(nullptr, kTestHotkeyId, MOD_CONTROL | MOD_ALT, 'P'))
      << "Korvale holds the fill hotkey although filling is off";
  Quit();

  // The combination held by another program (the test): the registration message.
  SetSetting("AllowFill", 1);
  SetSetting("ShowWelcome", 0);
  Start();
  auto box = NextBox({});
  ::UnregisterHotKey(nullptr, kTestHotkeyId);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Warning");
  EXPECT_EQ(box->text,
            "Register hotkey failed!\nPlease reset a hotkey in Options.\nOr you can't use the "
            "password filling function.");
  Dismiss(*box);
  Quit();
}

TEST_F(FillTest, CopiedSecretsAreMarkedAndLeaveTheClipboardOnlyIfStillOurs) {
  SetSetting("CleanClip", 0);
  StartWithDocument();
  SelectInTree(2, "Login");
  ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::CopyPass), 0);
  ASSERT_TRUE(WaitUntil([] { return ClipboardText() == "x1"; }));
  const auto history = ClipboardData("CanIncludeInClipboardHistory");
  ASSERT_TRUE(history.has_value());
  ASSERT_GE(history->size(), 4u);
  EXPECT_EQ(std::vector<unsigned char>(history->begin(), history->begin() + 4),
            (std::vector<unsigned char>{0, 0, 0, 0}));
  EXPECT_TRUE(ClipboardData("ExcludeClipboardContentFromMonitorProcessing").has_value());
  // Gone after its time (12 s), polled with room to spare.
  EXPECT_TRUE(WaitUntil([] { return !ClipboardText().has_value(); }, std::chrono::seconds(30)));

  // Another program's later copy is never touched, not even when Korvale quits.
  ::PostMessageA(main_, WM_COMMAND, CommandOf(Action::CopyUser), 0);
  ASSERT_TRUE(WaitUntil([] { return ClipboardText() == "bob"; }));
  ASSERT_TRUE(win::CopyToClipboard(nullptr, "mine", win::ClipboardContent::kOrdinary));
  Quit();
  EXPECT_EQ(ClipboardText(), "mine");
}

}  // namespace
}  // namespace kvl::e2e
