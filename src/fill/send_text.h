// The keystroke sender: types a fill text into the focused control of another program. Plain
// characters go straight to that control as character messages; TAB and RETURN are pressed as
// real keys so that the program moves to its next field or submits its form, after which the
// focus is looked up again. The control that had the focus when the fill hotkey was pressed is
// remembered and given the focus back before the first character: the fill dialog disables the
// target, which takes the focus from its child, and only dialogs put it back by themselves.
#pragma once

#include <cstdint>
#include <string_view>

namespace kvl {

// What the sender needs from the window system. Windows, threads and processes are opaque
// numbers; 0 is none.
class Keyboard {
 public:
  using Window = std::uintptr_t;
  using Thread = std::uint32_t;
  using Process = std::uint32_t;

  virtual ~Keyboard() = default;
  virtual Window ForegroundWindow() = 0;
  virtual Thread ThreadOf(Window window) = 0;
  virtual Process ProcessOf(Window window) = 0;
  virtual Thread CurrentThread() = 0;
  // Joins (or parts) the input state of two threads; false when the system refused.
  virtual bool AttachInput(Thread from, Thread to, bool attach) = 0;
  // The focus window of the calling thread's input state.
  virtual Window Focus() = 0;
  // The focus window of another thread's input state, read without joining it.
  virtual Window FocusOfThread(Thread thread) = 0;
  // Gives control the focus in the calling thread's (joined) input state.
  virtual void SetFocus(Window control) = 0;
  // Waits, for a bounded time, until window's thread has handled what was sent to it before (its
  // activation, when it was just brought to the front): false when it did not answer in time.
  virtual bool Responds(Window window) = 0;
  // One key-down and one key-up of a virtual key.
  virtual void PressKey(std::uint8_t virtualKey) = 0;
  // Delivers one character (a byte, or a double-byte code) to control and waits for it to be
  // handled, but only for a bounded time: false when the control did not answer.
  virtual bool SendChar(Window control, std::uint16_t code) = 0;
  virtual void Wait(int milliseconds) = 0;
};

// The control with the keyboard focus in the thread that owns window; when the threads cannot
// be joined, the calling thread's own focus.
Keyboard::Window FindFocusedControl(Keyboard& keyboard, Keyboard::Window window);

// What the fill types into: the window in front when the hotkey was pressed, its process, and the
// control of it that had the keyboard focus then (the window itself for a program that takes keys
// on its top-level window; 0 when nothing had the focus).
struct FillTarget {
  Keyboard::Window window = 0;
  Keyboard::Process process = 0;
  Keyboard::Window control = 0;
};

// The window in front now and its focused control.
FillTarget TakeFillTarget(Keyboard& keyboard);

enum class SendResult {
  kDone,
  // The window in front no longer belonged to the target's process: nothing more was sent.
  kForegroundChanged,
  // The focused control did not take a character in time: nothing more was sent.
  kNotResponding,
  // The control to type into did not have the focus (the remembered one before the first
  // character, or none after a key press): nothing more was sent.
  kFocusLost,
};

// Types text into the target: once the target has handled its activation, puts the focus back on
// target.control (which must still be a window of the target's process) and stops, typing
// nothing, unless that control has it then; after every TAB or RETURN into whatever control of
// the target has the focus. The window in front must belong to the target's process before every
// character and key press: if the user brings another program to the front, typing stops at once.
// A TAB that leaves the focus in the field it was pressed in stops the fill, or the password would
// follow the user name into that field (a window that takes keys itself keeps its focus anyway).
// Nothing is checked after the last key, so a form that closes on RETURN is a complete fill. A
// byte of 128 or above with a byte after it is one double-byte character; bytes 9, 10 and 13 on
// their own press TAB, RETURN, RETURN.
SendResult SendText(Keyboard& keyboard, std::string_view text, const FillTarget& target);

// The pause that lets the target handle a key press before the focus is looked up again.
inline constexpr int kKeyPauseMs = 50;
inline constexpr std::uint8_t kVkTab = 9;
inline constexpr std::uint8_t kVkReturn = 13;

}  // namespace kvl
