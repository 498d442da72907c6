// The keystroke sender's window system on Win32.
#pragma once

#include "fill/send_text.h"

namespace kvl {

// A character the target does not take within this time ends the fill.
inline constexpr unsigned kCharTimeoutMs = 2000;

class WinKeyboard final : public Keyboard {
 public:
  Window ForegroundWindow() override;
  Thread ThreadOf(Window window) override;
  Process ProcessOf(Window window) override;
  Thread CurrentThread() override;
  bool AttachInput(Thread from, Thread to, bool attach) override;
  Window Focus() override;
  Window FocusOfThread(Thread thread) override;
  void SetFocus(Window control) override;
  bool Responds(Window window) override;
  void PressKey(std::uint8_t virtualKey) override;
  bool TakesUnicode(Window control) override;
  bool SendChar(Window control, char16_t unit) override;
  void Wait(int milliseconds) override;
};

}  // namespace kvl
