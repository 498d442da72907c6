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

SendResult SendText(Keyboard& keyboard, std::string_view text, Keyboard::Process targetProcess) {
  // The control to type into, found again after every key press; 0 when there is none.
  Keyboard::Window focus = 0;
  auto targetInFront = [&] {
    const Keyboard::Window front = keyboard.ForegroundWindow();
    return front != 0 && keyboard.ProcessOf(front) == targetProcess;
  };
  auto lookUpFocus = [&] {
    keyboard.Wait(kKeyPauseMs);
    if (!targetInFront()) return false;
    focus = FindFocusedControl(keyboard, keyboard.ForegroundWindow());
    // A focus of another process can only be the calling thread's own (the threads could not be
    // joined): no text of the target's goes there.
    if (focus != 0 && keyboard.ProcessOf(focus) != targetProcess) focus = 0;
    return true;
  };

  if (!lookUpFocus()) return SendResult::kForegroundChanged;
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
      if (!lookUpFocus()) return SendResult::kForegroundChanged;
    } else if (focus != 0 && !keyboard.SendChar(focus, unit)) {
      return SendResult::kNotResponding;
    }
    // With no focused control the character has nowhere to go and is dropped.
  }
  return SendResult::kDone;
}

}  // namespace kvl
