#include "fill/send_text.h"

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

}  // namespace

SendResult SendText(Keyboard& keyboard, std::string_view text, const FillTarget& target) {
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
  // The control to type into, found again after every key press.
  Keyboard::Window focus = target.control;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<unsigned char>(text[i]);
    std::uint16_t unit = byte;
    if (byte >= 128 && i + 1 < text.size()) {
      unit = static_cast<std::uint16_t>(byte * 256 + static_cast<unsigned char>(text[i + 1]));
      i += 2;
    } else {
      i += 1;
    }
    if (!targetInFront()) return SendResult::kForegroundChanged;
    if (unit == 9 || unit == 10 || unit == 13) {
      keyboard.PressKey(unit == 9 ? kVkTab : kVkReturn);
      // After the last key the target may close or hand the focus elsewhere: the fill is done.
      if (i == text.size()) break;
      keyboard.Wait(kKeyPauseMs);
      if (!targetInFront()) return SendResult::kForegroundChanged;
      const Keyboard::Window before = focus;
      focus = FindFocusedControl(keyboard, keyboard.ForegroundWindow());
      if (unit == 9 && focus == before && focus != target.window) return SendResult::kFocusLost;
      // A focus of another process can only be the calling thread's own (the threads could not
      // be joined): no text of the target's goes there.
      if (focus != 0 && keyboard.ProcessOf(focus) != target.process) focus = 0;
    } else if (focus == 0) {
      // A character with nowhere to go: stop rather than send the keys after it to an empty form.
      return SendResult::kFocusLost;
    } else if (!keyboard.SendChar(focus, unit)) {
      return SendResult::kNotResponding;
    }
  }
  return SendResult::kDone;
}

}  // namespace kvl
