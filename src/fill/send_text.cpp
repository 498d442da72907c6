#include "fill/send_text.h"

#include "core/burn.h"

namespace kvl {

Keyboard::Window FindFocusedControl(Keyboard& keyboard, Keyboard::Window window) {
  const Keyboard::Thread owner = keyboard.ThreadOf(window);
  const Keyboard::Thread self = keyboard.CurrentThread();
  if (!keyboard.AttachInput(self, owner, true)) return keyboard.Focus();
  const Keyboard::Window focus = keyboard.Focus();
  keyboard.AttachInput(self, owner, false);
  return focus;
}

FillTarget TakeFillTarget(Keyboard& keyboard) {
  FillTarget target;
  target.window = keyboard.ForegroundWindow();
  if (target.window == 0) return target;
  target.process = keyboard.ProcessOf(target.window);
  target.control = keyboard.FocusOfThread(keyboard.ThreadOf(target.window));
  return target;
}

namespace {

// Puts the focus back on the control that had it at the hotkey; true when it has it then.
bool RestoreFocus(Keyboard& keyboard, const FillTarget& target) {
  if (target.control == 0 || keyboard.ProcessOf(target.control) != target.process) return false;
  const Keyboard::Thread owner = keyboard.ThreadOf(target.control);
  const Keyboard::Thread self = keyboard.CurrentThread();
  if (owner == 0 || !keyboard.AttachInput(self, owner, true)) return false;
  Keyboard::Window focus = keyboard.Focus();
  if (focus != target.control) {
    keyboard.SetFocus(target.control);
    focus = keyboard.Focus();
  }
  const bool focused = focus == target.control;
  keyboard.AttachInput(self, owner, false);
  return focused;
}

constexpr char32_t kTabCharacter = 9, kLineFeed = 10, kCarriageReturn = 13;

bool PressesKey(char32_t c) {
  return c == kTabCharacter || c == kLineFeed || c == kCarriageReturn;
}

// Whether page holds every character of text up to its first key.
bool HoldsAll(const CodePage& page, std::string_view text) {
  SecretText utf8, bytes;
  for (std::size_t i = 0; i < text.size();) {
    const char32_t c = NextCharacter(text, i);
    if (PressesKey(c)) break;
    utf8.text.clear();
    AppendUtf8(utf8.text, c);
    if (page.FromUtf8(utf8.text, bytes.text).status != TextConversion::kOk) return false;
  }
  return true;
}

// One character as its UTF-16 units; false when the control did not take one.
bool SendCharacter(Keyboard& keyboard, Keyboard::Window control, char32_t c) {
  if (c < 0x10000) return keyboard.SendChar(control, static_cast<char16_t>(c));
  const char32_t past = c - 0x10000;
  return keyboard.SendChar(control, static_cast<char16_t>(0xD800 + (past >> 10))) &&
         keyboard.SendChar(control, static_cast<char16_t>(0xDC00 + (past & 0x3FF)));
}

}  // namespace

SendResult SendText(Keyboard& keyboard, std::string_view text, const FillTarget& target,
                    const CodePage& ansiPage) {
  auto targetInFront = [&] {
    const Keyboard::Window front = keyboard.ForegroundWindow();
    return front != 0 && keyboard.ProcessOf(front) == target.process;
  };

  if (text.empty()) return SendResult::kDone;
  keyboard.Wait(kKeyPauseMs);
  if (!targetInFront()) return SendResult::kForegroundChanged;
  // A plain window that handles its activation after the focus was put back would take the focus
  // onto itself again.
  if (!keyboard.Responds(target.window)) return SendResult::kNotResponding;
  if (!RestoreFocus(keyboard, target)) return SendResult::kFocusLost;
  // The control to type into, found again after every key press, and whether it takes UTF-16:
  // asked at its first character.
  Keyboard::Window focus = target.control;
  bool asked = false;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t at = i;
    const char32_t c = NextCharacter(text, i);
    if (!targetInFront()) return SendResult::kForegroundChanged;
    if (PressesKey(c)) {
      keyboard.PressKey(c == kTabCharacter ? kVkTab : kVkReturn);
      // After the last key the target may close or hand the focus elsewhere: the fill is done.
      if (i == text.size()) break;
      keyboard.Wait(kKeyPauseMs);
      if (!targetInFront()) return SendResult::kForegroundChanged;
      const Keyboard::Window before = focus;
      focus = FindFocusedControl(keyboard, keyboard.ForegroundWindow());
      asked = false;
      if (c == kTabCharacter && focus == before && focus != target.window) {
        return SendResult::kFocusLost;
      }
      // A focus of another process can only be the calling thread's own (the threads could not
      // be joined): no text of the target's goes there.
      if (focus != 0 && keyboard.ProcessOf(focus) != target.process) focus = 0;
      continue;
    }
    // A character with nowhere to go: stop rather than send the keys after it to an empty form.
    if (focus == 0) return SendResult::kFocusLost;
    // A control's text is typed whole or not at all.
    if (!asked) {
      asked = true;
      if (!keyboard.TakesUnicode(focus) && !HoldsAll(ansiPage, text.substr(at))) {
        return SendResult::kNotInCodePage;
      }
    }
    if (!SendCharacter(keyboard, focus, c)) return SendResult::kNotResponding;
  }
  return SendResult::kDone;
}

}  // namespace kvl
