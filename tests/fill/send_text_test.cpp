#include "fill/send_text.h"

#include <gtest/gtest.h>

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

// Records what the sender does, in a compact log: "w50" a wait, "f11" a focus read, "k9" a key
// press, "c98@11" a character to a window, "a+" and "a-" joining and parting input (when asked).
class RecordingKeyboard final : public Keyboard {
 public:
  Window foreground = kForm;
  std::vector<Window> fields = {kField1, kField2};  // TAB moves between them
  bool attachFails = false;
  bool logAttach = false;
  int switchAfterChar = -1;  // the foreground goes to the other program after this many chars
  int switchAfterKey = -1;   // ... or after this many key presses
  int timeoutAtChar = -1;    // this character (counted from 1) is not taken in time
  std::vector<std::string> log;
  std::map<Window, std::string> typed;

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
    if (attachedTo_ == kFormThread) focus = fields.empty() ? 0 : fields[focused_];
    if (attachedTo_ == kOtherThread) focus = kOtherField;
    log.push_back("f" + std::to_string(focus));
    return focus;
  }
  void PressKey(std::uint8_t key) override {
    log.push_back("k" + std::to_string(key));
    if (key == 9 && foreground == kForm && !fields.empty())
      focused_ = (focused_ + 1) % fields.size();
    if (++keys_ == switchAfterKey) foreground = kOther;
  }
  bool SendChar(Window control, std::uint16_t code) override {
    log.push_back("c" + std::to_string(code) + "@" + std::to_string(control));
    if (++chars_ == timeoutAtChar) return false;
    typed[control] += static_cast<char>(code & 0xFF);
    if (chars_ == switchAfterChar) foreground = kOther;
    return true;
  }
  void Wait(int ms) override { log.push_back("w" + std::to_string(ms)); }

 private:
  static bool IsForm(Window w) { return w == kForm || w == kField1 || w == kField2; }
  Thread attachedTo_ = 0;
  std::size_t focused_ = 0;
  int chars_ = 0;
  int keys_ = 0;
};

using Log = std::vector<std::string>;

TEST(SendText, TypesEachCharacterUnitAndPressesTabAndReturn) {
  struct Case {
    std::string text;
    Log expected;
  };
  const Case cases[] = {
      {"", {"w50", "f11"}},
      {"bob\tx1\r",
       {"w50", "f11", "c98@11", "c111@11", "c98@11", "k9", "w50", "f12", "c120@12", "c49@12", "k13",
        "w50", "f12"}},
      {"a\nb", {"w50", "f11", "c97@11", "k13", "w50", "f11", "c98@11"}},
      {"\t\t", {"w50", "f11", "k9", "w50", "f12", "k9", "w50", "f11"}},
      // A double-byte character is one unit, even when its second byte is 9, 10 or 13.
      {"\xb0\xa1", {"w50", "f11", "c45217@11"}},
      {"\xb0\t\x81\n\x81\r", {"w50", "f11", "c45065@11", "c33034@11", "c33037@11"}},
      // A high byte at the end is sent alone; so is a zero byte.
      {"x\xb0", {"w50", "f11", "c120@11", "c176@11"}},
      {"\xff\xff\xff", {"w50", "f11", "c65535@11", "c255@11"}},
      {std::string("\0\t", 2), {"w50", "f11", "c0@11", "k9", "w50", "f12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.text));
    RecordingKeyboard keyboard;
    EXPECT_EQ(SendText(keyboard, c.text, kFormProcess), SendResult::kDone);
    EXPECT_EQ(keyboard.log, c.expected);
  }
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
    EXPECT_EQ(SendText(keyboard, "bob\tx1\r", kFormProcess), SendResult::kForegroundChanged);
    EXPECT_EQ(keyboard.log, c.expected);
    EXPECT_EQ(keyboard.typed[kOtherField], "");
    EXPECT_EQ(keyboard.typed[kField2], "");  // the password never left
  }
}

TEST(SendText, AControlThatDoesNotAnswerEndsTheFill) {
  RecordingKeyboard keyboard;
  keyboard.timeoutAtChar = 2;
  EXPECT_EQ(SendText(keyboard, "bob\tx1\r", kFormProcess), SendResult::kNotResponding);
  EXPECT_EQ(keyboard.log, (Log{"w50", "f11", "c98@11", "c111@11"}));
}

TEST(SendText, WithoutAFocusInTheTargetCharactersAreDropped) {
  // No focused control in the form; then threads that cannot be joined, where the sender's own
  // focus (another process) must not receive the text either. TAB and RETURN still go out.
  RecordingKeyboard noFocus;
  noFocus.fields.clear();
  EXPECT_EQ(SendText(noFocus, "ab\tc\r", kFormProcess), SendResult::kDone);
  EXPECT_EQ(noFocus.log, (Log{"w50", "f0", "k9", "w50", "f0", "k13", "w50", "f0"}));

  RecordingKeyboard detached;
  detached.attachFails = true;
  EXPECT_EQ(SendText(detached, "ab\tc", kFormProcess), SendResult::kDone);
  EXPECT_EQ(detached.log, (Log{"w50", "f3", "k9", "w50", "f3"}));
  EXPECT_TRUE(detached.typed.empty());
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
