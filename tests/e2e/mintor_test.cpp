// Mintor.exe driven through its window under Wine: defaults and the registry key, stored values
// that fall back, the caller window handed over and back, Generate and Copy.
#include <gtest/gtest.h>

#include <cstring>

#include "e2e/driver.h"
#include "generator/mintor_ids.h"
#include "generator/mintor_settings.h"
#include "settings/generator_launch.h"
#include "settings/registry_store.h"
#include "support/message_box_watcher.h"

namespace kvl::e2e {
namespace {

using generator::kMintorKey;

std::string MintorExe() {
  return WindowsPath(KVL_MINTOR_EXE);
}

// A top-level window of the test, standing for the Korvale window that starts Mintor.
class CallerWindow {
 public:
  // Creates a visible top-level STATIC window on the test's own thread. WaitUntil dispatches this
  // thread's messages while it polls, so Mintor's calls that disable, enable or activate this
  // window get their answers.
  CallerWindow() {
    window_ = ::CreateWindowExA(0, "STATIC", "Caller", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                200, 100, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  }
  ~CallerWindow() { ::DestroyWindow(window_); }
  CallerWindow(const CallerWindow&) = delete;
  CallerWindow& operator=(const CallerWindow&) = delete;
  HWND Handle() const { return window_; }
  // Gives the handle as an unsigned decimal number, which is the form Mintor takes as its
  // argument. For example, a handle of 0x1234 gives "4660".
  std::string Decimal() const { return std::to_string(reinterpret_cast<std::uintptr_t>(window_)); }

 private:
  HWND window_;
};

class MintorTest : public ::testing::Test {
 protected:
  // Deleting the key before and after each test means every test starts with nothing stored. The
  // first test relies on this to check that reading alone never creates the key.
  void SetUp() override { registry_.DeleteKeyTree(kMintorKey); }
  void TearDown() override { registry_.DeleteKeyTree(kMintorKey); }

  // Starts Mintor and waits for its window.
  void Start(const std::string& arguments = {}) {
    ASSERT_TRUE(mintor_.Start(MintorExe(), arguments)) << MintorExe();
    // Mintor's window is a dialog (#32770) captioned "Mintor", and the search is limited to the
    // process just started.
    window_ = WaitForWindow({mintor_.Id(), "#32770", "Mintor", {}});
    ASSERT_NE(window_, nullptr) << "Mintor's window did not appear";
  }

  // Closes with the Close button and waits for the program to end.
  void Close() {
    // IDCANCEL is the Close button, and Click posts BN_CLICKED to its parent, Mintor's window. An
    // exit code of 0 is expected.
    Click(Child(window_, IDCANCEL));
    const auto code = mintor_.WaitForExit();
    ASSERT_TRUE(code.has_value()) << "Mintor did not end";
    EXPECT_EQ(*code, 0u);
  }

  std::string TextOf(int id) { return Text(Child(window_, id)); }

  // The values of Mintor's key; only numbers count.
  std::map<std::string, std::int32_t> StoredNumbers() {
    std::map<std::string, std::int32_t> values;
    auto key = registry_.OpenKey(kMintorKey, false);
    // A missing key gives an empty map rather than a failure, so a test can compare it directly.
    if (!key) return values;
    for (const std::string& name : key->ValueNames()) {
      // Values that ReadNumber cannot read as numbers are left out. A name stored as text only
      // appears here once Mintor has rewritten it as a number.
      if (auto number = key->ReadNumber(name)) values[name] = *number;
    }
    return values;
  }

  void Store(const std::map<std::string, std::int32_t>& numbers,
             const std::map<std::string, std::string>& texts = {}) {
    // Passing true makes OpenKey create the key, so values can be stored before Mintor first runs.
    auto key = registry_.OpenKey(kMintorKey, true);
    ASSERT_TRUE(key);
    for (const auto& [name, value] : numbers) key->WriteNumber(name, value);
    for (const auto& [name, value] : texts) key->WriteText(name, value);
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  Program mintor_;
  HWND window_ = nullptr;
};

TEST_F(MintorTest, FirstStartShowsTheDefaultsAndCloseWritesThemAll) {
  Start();
  EXPECT_TRUE(IsChecked(Child(window_, IDC_CHK_LOW)));
  for (int id : {IDC_CHK_UP, IDC_CHK_NUMBER, IDC_CHK_SIGN}) {
    EXPECT_FALSE(IsChecked(Child(window_, id))) << id;
  }
  EXPECT_EQ(TextOf(IDC_EDT_MIN1), "0");
  EXPECT_EQ(TextOf(IDC_EDT_MAX1), "8");  // the stored default 10 does not fit the limit 8
  EXPECT_EQ(TextOf(IDC_EDT_LENGTH), "8");
  EXPECT_EQ(TextOf(IDC_EDT_MIN), "6");
  EXPECT_EQ(TextOf(IDC_EDT_MAX), "10");
  EXPECT_TRUE(IsChecked(Child(window_, IDC_RDO_LENGTH)));
  EXPECT_TRUE(IsEnabled(Child(window_, IDC_EDT_MIN1)));
  EXPECT_FALSE(IsEnabled(Child(window_, IDC_EDT_MIN2)));
  EXPECT_FALSE(IsEnabled(Child(window_, IDC_EDT_MIN)));
  EXPECT_FALSE(registry_.KeyExists(kMintorKey));  // reading never creates the key
  Close();

  // After a start with no key, Close writes sixteen numbers: a flag, a minimum and a maximum for
  // each of the four classes, plus FixedLength, Length, LengthMin and LengthMax.
  const std::map<std::string, std::int32_t> expected = {
      {"Small", 1},       {"SmallMin", 0},   {"SmallMax", 8},  {"Capital", 0},
      {"CapitalMin", 0},  {"CapitalMax", 8}, {"Number", 0},    {"NumberMin", 0},
      {"NumberMax", 8},   {"Sign", 0},       {"SignMin", 0},   {"SignMax", 8},
      {"FixedLength", 1}, {"Length", 8},     {"LengthMin", 6}, {"LengthMax", 10}};
  EXPECT_EQ(StoredNumbers(), expected);
}

TEST_F(MintorTest, StoredValuesThatCannotBeRestoredFallBack) {
  // Each value here gives Mintor something to reject or keep. SmallMax and LengthMin are out of
  // range, the Capital values are valid, "Unknown" is a name Mintor does not use, and Length and
  // Number are stored as texts.
  Store({{"SmallMax", 9},
         {"LengthMin", 11},
         {"Capital", 1},
         {"CapitalMin", 2},
         {"CapitalMax", 5},
         {"Unknown", 7}},
        {{"Length", "12"}, {"Number", "1"}});
  Start();
  EXPECT_EQ(TextOf(IDC_EDT_MAX1), "8");    // above the fixed length's limit 8
  EXPECT_EQ(TextOf(IDC_EDT_MIN), "6");     // above edtMin's limit 10
  EXPECT_EQ(TextOf(IDC_EDT_LENGTH), "8");  // a text, not a number
  EXPECT_FALSE(IsChecked(Child(window_, IDC_CHK_NUMBER)));
  // The stored Capital value of 1 shows as IDC_CHK_UP checked, with its minimum and maximum in
  // IDC_EDT_MIN2 and IDC_EDT_MAX2.
  EXPECT_TRUE(IsChecked(Child(window_, IDC_CHK_UP)));
  EXPECT_EQ(TextOf(IDC_EDT_MIN2), "2");
  EXPECT_EQ(TextOf(IDC_EDT_MAX2), "5");
  Close();

  const auto stored = StoredNumbers();
  // Close leaves exactly sixteen numbers. "Unknown" is gone, the text "12" is replaced by the
  // number 8, and LengthMin's 11 falls back to 6.
  EXPECT_EQ(stored.size(), 16u);
  EXPECT_FALSE(stored.count("Unknown"));
  EXPECT_EQ(stored.at("Length"), 8);
  EXPECT_EQ(stored.at("LengthMin"), 6);
  EXPECT_EQ(stored.at("Capital"), 1);
}

TEST_F(MintorTest, TheCallerWindowIsDisabledWhileMintorRuns) {
  CallerWindow caller;
  // The caller's handle in decimal is the whole argument.
  Start(caller.Decimal());
  EXPECT_TRUE(WaitUntil([&] { return !IsEnabled(caller.Handle()); }));
  Close();
  // After Close the caller must be enabled again and also be the foreground window. The failure
  // message shows whether the enabling or the activation was missing.
  EXPECT_TRUE(WaitUntil([&] {
    return IsEnabled(caller.Handle()) && ::GetForegroundWindow() == caller.Handle();
  })) << "enabled "
      << IsEnabled(caller.Handle());
}

TEST_F(MintorTest, ArgumentsThatNameNoWindowAreIgnored) {
  CallerWindow caller;
  // None of these strings is a plain decimal handle of the caller: one has an extra argument, one
  // a trailing letter, and two are bare numbers. In each case the caller stays enabled both before
  // and after Close.
  for (const std::string& arguments : {caller.Decimal() + " 1", caller.Decimal() + "x",
                                       std::string("123456789"), std::string("0")}) {
    SCOPED_TRACE(arguments);
    Start(arguments);
    EXPECT_TRUE(IsEnabled(caller.Handle()));
    Close();
    EXPECT_TRUE(IsEnabled(caller.Handle()));
  }
}

TEST_F(MintorTest, StartGeneratorHandsTheWindowToMintor) {
  CallerWindow caller;
  // The launch is pointed at the built Mintor and started the way Korvale starts it. The test does
  // not learn the process id, so the window is searched with processId 0.
  SetGeneratorPath(MintorExe());
  StartGenerator(caller.Handle());
  window_ = WaitForWindow({0, "#32770", "Mintor", {}});
  ASSERT_NE(window_, nullptr);
  EXPECT_TRUE(WaitUntil([&] { return !IsEnabled(caller.Handle()); }));
  DWORD pid = 0;
  ::GetWindowThreadProcessId(window_, &pid);
  Click(Child(window_, IDCANCEL));
  EXPECT_TRUE(WaitUntil([&] { return IsEnabled(caller.Handle()); }));
  EXPECT_TRUE(WaitUntil([&] { return FindWindowWhere({pid, "#32770", "Mintor", {}}) == nullptr; }));
}

TEST_F(MintorTest, StartGeneratorSaysSoWhenMintorIsMissing) {
  // The ".missing" suffix names no file. The watcher records the message box StartGenerator shows
  // in this process.
  SetGeneratorPath(MintorExe() + ".missing");
  test::MessageBoxWatcher watcher;
  StartGenerator(nullptr);
  const test::SeenMessage seen = watcher.Result();
  ASSERT_TRUE(seen.seen);
  EXPECT_EQ(seen.caption, "Warning");
  EXPECT_EQ(seen.text,
            "Can't find Mintor!\nPlease ensure that Mintor was in the same directory with "
            "Korvale, and the filename is \"Mintor.exe\" .");
}

TEST_F(MintorTest, GenerateAndCopyGiveAPasswordOutsideClipboardHistory) {
  // Digits are turned on with two to three of them, so a generated password must contain 2 or 3
  // digits.
  Store({{"Number", 1}, {"NumberMin", 2}, {"NumberMax", 3}});
  Start();
  // The user raises the length by one with the arrow key, and then the small letters' maximum:
  // the class maximum may now reach 9.
  PressKey(Child(window_, IDC_EDT_LENGTH), VK_UP);
  // PressKey only posts the key, so the new text shows up after Mintor's loop has handled it; the
  // test waits for it.
  ASSERT_TRUE(WaitUntil([&] { return TextOf(IDC_EDT_LENGTH) == "9"; }));
  PressKey(Child(window_, IDC_EDT_MAX1), VK_UP);
  ASSERT_TRUE(WaitUntil([&] { return TextOf(IDC_EDT_MAX1) == "9"; }));

  // IDOK is the Generate button, and it fills IDC_EDT_RESULT.
  Click(Child(window_, IDOK));
  ASSERT_TRUE(WaitUntil([&] { return !TextOf(IDC_EDT_RESULT).empty(); }));
  const std::string password = TextOf(IDC_EDT_RESULT);
  EXPECT_EQ(password.size(), 9u);
  // With a length of 9 and digits limited to 2..3, the count of '0'..'9' must fall in that range.
  const auto digits =
      std::count_if(password.begin(), password.end(), [](char c) { return c >= '0' && c <= '9'; });
  EXPECT_GE(digits, 2);
  EXPECT_LE(digits, 3);

  Click(Child(window_, IDC_BTN_COPY));
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == password; }));
  EXPECT_TRUE(ClipboardData("ExcludeClipboardContentFromMonitorProcessing").has_value());
  for (const char* format : {"CanIncludeInClipboardHistory", "CanUploadToCloudClipboard"}) {
    const auto data = ClipboardData(format);
    ASSERT_TRUE(data.has_value()) << format;
    // Checking for at least four bytes before the memcpy means a short block fails the test
    // instead of being read past its end.
    ASSERT_GE(data->size(), sizeof(DWORD)) << format;
    DWORD value = 1;
    std::memcpy(&value, data->data(), sizeof value);
    EXPECT_EQ(value, 0u) << format;
  }
  Close();
}

TEST_F(MintorTest, OptionsThatAllowNoPasswordKeepThePreviousResult) {
  // Small letters are the only class on by default, so storing Small as 0 leaves no class to draw
  // from.
  Store({{"Small", 0}});
  Start();
  SetText(Child(window_, IDC_EDT_RESULT), "previous");
  Click(Child(window_, IDOK));
  // Listing Mintor's own window in except keeps it from being taken for the box, since both are
  // #32770 dialogs.
  const auto box = WaitForMessageBox({mintor_.Id(), "", "", {window_}});
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Hint");
  EXPECT_EQ(box->text, "Can't generate password with the options.");
  Answer(*box, IDOK);
  // The result is read only after the box has closed, so a change made on dismissal would still be
  // seen.
  EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(box->window); }));
  EXPECT_EQ(TextOf(IDC_EDT_RESULT), "previous");

  // Copy with an empty result leaves an empty text on the clipboard.
  SetText(Child(window_, IDC_EDT_RESULT), "");
  Click(Child(window_, IDC_BTN_COPY));
  // Comparing with an empty string, not nullopt, requires the clipboard to hold an empty text
  // rather than nothing.
  EXPECT_TRUE(WaitUntil([&] { return ClipboardText() == std::string(); }));
  Close();
}

}  // namespace
}  // namespace kvl::e2e
