#include "fill/send_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace kvl {
namespace {

// A login form (window 1 with fields 11 and 12, in process 10), another program's window 2
// with its field 21 (process 20), and the sender's own thread, whose focus is 3 (process 30).
constexpr Keyboard::Window kForm = 1, kField1 = 11, kField2 = 12, kOther = 2, kOtherField = 21,
                           kOwnFocus = 3;
constexpr Keyboard::Process kFormProcess = 10;
constexpr Keyboard::Thread kFormThread = 5, kOtherThread = 6, kOwnThread = 7;
constexpr FillTarget kFormTarget = {kForm, kFormProcess, kField1};

// A double-byte code page in miniature, with these characters as Windows code page 932 holds
// them: ASCII, 日 and 本 as two bytes, the half-width katakana A as one byte above 127.
class SmallDoubleBytePage final : public CodePage {
 public:
  std::string_view Name() const override { return "small 932"; }
  void ToUtf8(std::string_view, std::string&) const override { ADD_FAILURE() << "not used"; }
  TextConversion FromUtf8(std::string_view utf8, std::string& bytes) const override {
    bytes.clear();
    for (std::size_t pos = 0; pos < utf8.size();) {
      char32_t c = 0;
      if (!NextCodePoint(utf8, pos, c)) return {TextConversion::kInvalidUtf8, 0};
      if (c < 0x80) {
        bytes += static_cast<char>(c);
      } else if (c == U'\u65E5') {
        bytes += "\x93\xFA";
      } else if (c == U'\u672C') {
        bytes += "\x96\x7B";
      } else if (c == U'\uFF71') {
        bytes += "\xB1";
      } else {
        return {TextConversion::kUnrepresentable, c};
      }
    }
    return {};
  }
};

// Records what the sender does, in a compact log: "w50" a wait, "f11" a focus read, "s11" a focus
// set, "k9" a key press, "c98@11" a UTF-16 unit to a window, "a+" and "a-" joining and parting
// input (when asked).
class RecordingKeyboard final : public Keyboard {
 public:
  Window foreground = kForm;
  std::vector<Window> fields = {kField1, kField2};  // TAB moves between them
  std::vector<Window> unicodeFields;                // the others take the ANSI code page
  // The form's focus: one of its fields, the form itself, or none.
  Window formFocus = kField1;
  bool tabLeavesNoFocus = false;
  bool hung = false;  // the form does not answer
  bool attachFails = false;
  bool logAttach = false;
  int switchAfterChar = -1;  // the foreground goes to the other program after this many chars
  int switchAfterKey = -1;   // ... or after this many key presses
  int timeoutAtChar = -1;    // this character message (counted from 1) is not taken in time
  std::vector<std::string> log;
  std::map<Window, std::u16string> typed;

  Window ForegroundWindow() override { return foreground; }
  Thread ThreadOf(Window w) override { return IsForm(w) ? kFormThread : kOtherThread; }
  Process ProcessOf(Window w) override {
    if (IsForm(w)) return kFormProcess;
    return w == kOwnFocus ? 30 : 20;
  }
  Thread CurrentThread() override { return kOwnThread; }
  bool AttachInput(Thread from, Thread to, bool attach) override {
    EXPECT_EQ(from, kOwnThread);
    if (attachFails) return false;
    if (logAttach) log.push_back(attach ? "a+" : "a-");
    attachedTo_ = attach ? to : 0;
    return true;
  }
  Window Focus() override {
    Window focus = kOwnFocus;
    if (attachedTo_ == kFormThread) focus = formFocus;
    if (attachedTo_ == kOtherThread) focus = kOtherField;
    log.push_back("f" + std::to_string(focus));
    return focus;
  }
  Window FocusOfThread(Thread thread) override {
    return thread == kFormThread ? formFocus : kOtherField;
  }
  void SetFocus(Window control) override {
    log.push_back("s" + std::to_string(control));
    // Only a window that still exists takes the focus.
    const bool exists = control == kForm || std::count(fields.begin(), fields.end(), control) > 0;
    if (attachedTo_ == kFormThread && exists) formFocus = control;
  }
  bool Responds(Window) override { return !hung; }
  void PressKey(std::uint8_t key) override {
    log.push_back("k" + std::to_string(key));
    if (key == 9 && foreground == kForm) {
      const auto at = std::find(fields.begin(), fields.end(), formFocus);
      if (tabLeavesNoFocus)
        formFocus = 0;
      else if (at != fields.end())
        formFocus = fields[(at - fields.begin() + 1) % fields.size()];
    }
    if (++keys_ == switchAfterKey) foreground = kOther;
  }
  bool TakesUnicode(Window control) override {
    return std::count(unicodeFields.begin(), unicodeFields.end(), control) > 0;
  }
  bool SendChar(Window control, char16_t unit) override {
    log.push_back("c" + std::to_string(unit) + "@" + std::to_string(control));
    if (++chars_ == timeoutAtChar) return false;
    typed[control] += unit;
    if (chars_ == switchAfterChar) foreground = kOther;
    return true;
  }
  void Wait(int ms) override { log.push_back("w" + std::to_string(ms)); }

 private:
  static bool IsForm(Window w) { return w == kForm || w == kField1 || w == kField2; }
  Thread attachedTo_ = 0;
  int chars_ = 0;
  int keys_ = 0;
};

using Log = std::vector<std::string>;

// A fill into fields of the Western ANSI code page (unless the keyboard says they take UTF-16).
SendResult Send(RecordingKeyboard& keyboard, std::string_view text, const FillTarget& target) {
  return SendText(keyboard, text, target, Windows1252());
}

TEST(SendText, TypesEachCharacterAndPressesTabAndReturn) {
  struct Case {
    std::string text;
    Log expected;
  };
  const Case cases[] = {
      {"", {}},
      // Nothing is looked at after the last key.
      {"bob\tx1\r",
       {"w50", "f11", "c98@11", "c111@11", "c98@11", "k9", "w50", "f12", "c120@12", "c49@12",
        "k13"}},
      {"a\nb", {"w50", "f11", "c97@11", "k13", "w50", "f11", "c98@11"}},
      {"\t\t", {"w50", "f11", "k9", "w50", "f12", "k9"}},
      {std::string("\0\t", 2), {"w50", "f11", "c0@11", "k9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    RecordingKeyboard keyboard;
    EXPECT_EQ(Send(keyboard, c.text, kFormTarget), SendResult::kDone);
    EXPECT_EQ(keyboard.log, c.expected);
  }
}

// Field 11 takes UTF-16 or the ANSI code page as each row says, field 12 UTF-16.
TEST(SendText, TypesUtf16AndNothingOfAFieldWhoseCodePageLacksACharacter) {
  const SmallDoubleBytePage doubleByte;
  struct Case {
    const char* name;
    bool unicode;
    const CodePage& page;
    std::string text;
    Log expected;
    SendResult result;
  };
  const Case cases[] = {
      {"ASCII",
       true,
       Windows1252(),
       "bob",
       {"w50", "f11", "c98@11", "c111@11", "c98@11"},
       SendResult::kDone},
      {"Cyrillic",
       true,
       Windows1252(),
       "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C",  // пароль
       {"w50", "f11", "c1087@11", "c1072@11", "c1088@11", "c1086@11", "c1083@11", "c1100@11"},
       SendResult::kDone},
      {"CJK",
       true,
       Windows1252(),
       "\xE6\x97\xA5\xE6\x9C\xAC",
       {"w50", "f11", "c26085@11", "c26412@11"},
       SendResult::kDone},
      // Past U+FFFF: both halves of the surrogate pair, the high one first.
      {"emoji",
       true,
       Windows1252(),
       "a\xF0\x9F\x98\x80",
       {"w50", "f11", "c97@11", "c55357@11", "c56832@11"},
       SendResult::kDone},
      {"keys between",
       true,
       Windows1252(),
       "\xC3\xA9\t\xF0\x9F\x98\x80\r",
       {"w50", "f11", "c233@11", "k9", "w50", "f12", "c55357@12", "c56832@12", "k13"},
       SendResult::kDone},
      // A byte that is no UTF-8 is read as its Windows-1252 character.
      {"not UTF-8",
       true,
       Windows1252(),
       "\xE9\x80",
       {"w50", "f11", "c233@11", "c8364@11"},
       SendResult::kDone},
      {"Western page",
       false,
       Windows1252(),
       "caf\xC3\xA9\xE2\x82\xAC",
       {"w50", "f11", "c99@11", "c97@11", "c102@11", "c233@11", "c8364@11"},
       SendResult::kDone},
      {"double-byte page",
       false,
       doubleByte,
       "\xE6\x97\xA5\xE6\x9C\xAC\xEF\xBD\xB1"
       "a",  // 日本ｱa
       {"w50", "f11", "c26085@11", "c26412@11", "c65393@11", "c97@11"},
       SendResult::kDone},
      // A character the page lacks: nothing of that field is typed, nothing more is sent.
      {"Cyrillic in the Western page",
       false,
       Windows1252(),
       "ok\xD0\x9F",
       {"w50", "f11"},
       SendResult::kNotInCodePage},
      {"emoji in the double-byte page",
       false,
       doubleByte,
       "\xE6\x97\xA5\xF0\x9F\x98\x80\tx",
       {"w50", "f11"},
       SendResult::kNotInCodePage},
      {"a user name in the ANSI page, a password in UTF-16",
       false,
       Windows1252(),
       "ok\t\xD0\x9F\r",
       {"w50", "f11", "c111@11", "c107@11", "k9", "w50", "f12", "c1055@12", "k13"},
       SendResult::kDone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingKeyboard keyboard;
    keyboard.unicodeFields = {kField2};
    if (c.unicode) keyboard.unicodeFields.push_back(kField1);
    EXPECT_EQ(SendText(keyboard, c.text, kFormTarget, c.page), c.result);
    EXPECT_EQ(keyboard.log, c.expected);
  }

  // Field 12 of the ANSI page as well: the user name before the password is typed, the password
  // and the RETURN after it are not.
  RecordingKeyboard keyboard;
  EXPECT_EQ(SendText(keyboard, "ok\t\xD0\x9F\r", kFormTarget, Windows1252()),
            SendResult::kNotInCodePage);
  EXPECT_EQ(keyboard.log, (Log{"w50", "f11", "c111@11", "c107@11", "k9", "w50", "f12"}));
  EXPECT_EQ(keyboard.typed, (std::map<Keyboard::Window, std::u16string>{{kField1, u"ok"}}));
}

TEST(SendText, StopsAtOnceWhenAnotherProgramComesToTheFront) {
  struct Case {
    const char* name;
    Keyboard::Window foreground;
    int switchAfterChar, switchAfterKey;
    Log expected;
  };
  const Case cases[] = {
      {"before typing", kOther, -1, -1, {"w50"}},
      {"after the first character", kForm, 1, -1, {"w50", "f11", "c98@11"}},
      {"while waiting after TAB",
       kForm,
       -1,
       1,
       {"w50", "f11", "c98@11", "c111@11", "c98@11", "k9", "w50"}},
      {"with no window in front", 0, -1, -1, {"w50"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingKeyboard keyboard;
    keyboard.foreground = c.foreground;
    keyboard.switchAfterChar = c.switchAfterChar;
    keyboard.switchAfterKey = c.switchAfterKey;
    EXPECT_EQ(Send(keyboard, "bob\tx1\r", kFormTarget), SendResult::kForegroundChanged);
    EXPECT_EQ(keyboard.log, c.expected);
    EXPECT_EQ(keyboard.typed[kOtherField], u"");
    EXPECT_EQ(keyboard.typed[kField2], u"");  // the password never left
  }
}

TEST(SendText, AControlThatDoesNotAnswerEndsTheFill) {
  RecordingKeyboard keyboard;
  keyboard.timeoutAtChar = 2;
  EXPECT_EQ(Send(keyboard, "bob\tx1\r", kFormTarget), SendResult::kNotResponding);
  EXPECT_EQ(keyboard.log, (Log{"w50", "f11", "c98@11", "c111@11"}));
}

TEST(SendText, TypesFromTheControlThatHadTheFocusAtTheHotkey) {
  using Window = Keyboard::Window;
  struct Case {
    const char* name;
    Window control;    // remembered at the hotkey
    Window formFocus;  // the form's focus when the dialog gave it back
    std::vector<Window> fields;
    std::map<Window, std::u16string> typed;
    Log expected;
  };
  const Case cases[] = {
      // Disabling took the focus away and activating put it on the form itself.
      {"the first field, taken away by the dialog",
       kField1,
       kForm,
       {kField1, kField2},
       {{kField1, u"bob"}, {kField2, u"x1"}},
       {"w50", "f1", "s11", "f11", "c98@11", "c111@11", "c98@11", "k9", "w50", "f12", "c120@12",
        "c49@12", "k13"}},
      {"the second field",
       kField2,
       kForm,
       {kField1, kField2},
       {{kField2, u"bob"}, {kField1, u"x1"}},
       {"w50", "f1", "s12", "f12", "c98@12", "c111@12", "c98@12", "k9", "w50", "f11", "c120@11",
        "c49@11", "k13"}},
      // A program that takes keys on its top-level window keeps them there.
      {"the form itself",
       kForm,
       kForm,
       {},
       {{kForm, u"bobx1"}},
       {"w50", "f1", "c98@1", "c111@1", "c98@1", "k9", "w50", "f1", "c120@1", "c49@1", "k13"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingKeyboard keyboard;
    keyboard.formFocus = c.formFocus;
    keyboard.fields = c.fields;
    EXPECT_EQ(Send(keyboard, "bob\tx1\r", {kForm, kFormProcess, c.control}), SendResult::kDone);
    EXPECT_EQ(keyboard.log, c.expected);
    EXPECT_EQ(keyboard.typed, c.typed);
  }
}

TEST(SendText, TypesNothingWithoutTheRememberedFocus) {
  struct Case {
    const char* name;
    Keyboard::Window control;
    std::vector<Keyboard::Window> fields;
    bool attachFails;
    Log expected;
  };
  const Case cases[] = {
      {"the remembered field is gone", kField1, {kField2}, false, {"w50", "f1", "s11", "f1"}},
      {"nothing had the focus at the hotkey", 0, {kField1, kField2}, false, {"w50"}},
      {"the threads cannot be joined", kField1, {kField1, kField2}, true, {"w50"}},
      // A handle of another program's window is never given the focus.
      {"the remembered window is not the form's", kOtherField, {kField1, kField2}, false, {"w50"}},
      // A TAB that leaves the focus where it was would put the password after the user name.
      {"a TAB that does not move",
       kField1,
       {kField1},
       false,
       {"w50", "f1", "s11", "f11", "c98@11", "c111@11", "c98@11", "k9", "w50", "f11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingKeyboard keyboard;
    keyboard.formFocus = kForm;
    keyboard.fields = c.fields;
    keyboard.attachFails = c.attachFails;
    EXPECT_EQ(Send(keyboard, "bob\tx1\r", {kForm, kFormProcess, c.control}),
              SendResult::kFocusLost);
    EXPECT_EQ(keyboard.log, c.expected);
    EXPECT_EQ(keyboard.typed.count(kField2), 0u);
  }
}

TEST(SendText, ATargetThatDoesNotAnswerItsActivationGetsNothing) {
  RecordingKeyboard keyboard;
  keyboard.hung = true;
  EXPECT_EQ(Send(keyboard, "bob\tx1\r", kFormTarget), SendResult::kNotResponding);
  EXPECT_EQ(keyboard.log, (Log{"w50"}));
}

TEST(SendText, StopsWhenAKeyLeavesNoFocusButNotAfterTheLastKey) {
  // Characters with nowhere to go stop the fill before the RETURN that would send an empty form.
  RecordingKeyboard lost;
  lost.tabLeavesNoFocus = true;
  EXPECT_EQ(Send(lost, "bob\tx1\r", kFormTarget), SendResult::kFocusLost);
  EXPECT_EQ(lost.log, (Log{"w50", "f11", "c98@11", "c111@11", "c98@11", "k9", "w50", "f0"}));

  // A form that closes on its last RETURN was filled completely.
  RecordingKeyboard closing;
  closing.switchAfterKey = 2;
  EXPECT_EQ(Send(closing, "bob\tx1\r", kFormTarget), SendResult::kDone);
  EXPECT_EQ(closing.typed[kField2], u"x1");
}

TEST(TakeFillTarget, RemembersTheWindowInFrontAndItsFocus) {
  RecordingKeyboard keyboard;
  keyboard.formFocus = kField2;
  const FillTarget target = TakeFillTarget(keyboard);
  EXPECT_EQ(target.window, kForm);
  EXPECT_EQ(target.process, kFormProcess);
  EXPECT_EQ(target.control, kField2);

  keyboard.foreground = 0;
  EXPECT_EQ(TakeFillTarget(keyboard).control, 0u);
}

TEST(FindFocusedControl, ReadsTheFocusWhileJoinedToTheWindowsThread) {
  RecordingKeyboard keyboard;
  keyboard.logAttach = true;
  EXPECT_EQ(FindFocusedControl(keyboard, kForm), kField1);
  EXPECT_EQ(keyboard.log, (Log{"a+", "f11", "a-"}));

  RecordingKeyboard refused;
  refused.logAttach = true;
  refused.attachFails = true;
  EXPECT_EQ(FindFocusedControl(refused, kOther), kOwnFocus);
  EXPECT_EQ(refused.log, (Log{"f3"}));
}

}  // namespace
}  // namespace kvl
