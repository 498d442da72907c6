// The keystroke sender: types a fill text (UTF-8) into the focused control of another program.
// Plain characters go straight to that control as character messages of UTF-16 code units, which
// the system converts for a window of the ANSI code page. TAB and RETURN are pressed as real keys
// so that the program moves to its next field or submits its form, after which the focus is
// looked up again. The control that had the focus when the fill hotkey was
// pressed is remembered and given the focus back before the first character: the fill dialog
// disables the target, which takes the focus from its child, and only dialogs put it back by
// themselves.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/code_page.h"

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
  // Whether control is a Unicode window; any other takes its characters in the system's ANSI
  // code page.
  virtual bool TakesUnicode(Window control) = 0;
  // Delivers one UTF-16 code unit to control as a character message and waits for it to be
  // handled, but only for a bounded time: false when the control did not answer. A character past
  // U+FFFF is two units, the high surrogate first. The system converts what a window of the ANSI
  // code page receives into that page, in the window's own process: a double-byte character
  // arrives as its lead and trail bytes, as from the keyboard.
  virtual bool SendChar(Window control, char16_t unit) = 0;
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
  // The control to type into takes the ANSI code page, which lacks a character of the text for
  // it: nothing of that text was typed, nothing more was sent.
  kNotInCodePage,
};

// Types text into the target: once the target has handled its activation, puts the focus back on
// target.control (which must still be a window of the target's process) and stops, typing
// nothing, unless that control has it then; after every TAB or RETURN into whatever control of
// the target has the focus. The window in front must belong to the target's process before every
// character and key press: if the user brings another program to the front, typing stops at once.
// A TAB that leaves the focus in the field it was pressed in stops the fill, or the password would
// follow the user name into that field (a window that takes keys itself keeps its focus anyway).
// Nothing is checked after the last key, so a form that closes on RETURN is a complete fill.
// Characters 9, 10 and 13 press TAB, RETURN, RETURN; every other goes to the focused control as
// UTF-16. The text for a control of the ANSI code page (up to the next key) is typed only when
// ansiPage, the system's ANSI code page, holds all of it: the system would make a character it
// lacks a "?", and the password a wrong one without a word. A byte of text that is no UTF-8 is
// read as its Windows-1252 character.
SendResult SendText(Keyboard& keyboard, std::string_view text, const FillTarget& target,
                    const CodePage& ansiPage);

// The pause that lets the target handle a key press before the focus is looked up again.
inline constexpr int kKeyPauseMs = 50;
inline constexpr std::uint8_t kVkTab = 9;
inline constexpr std::uint8_t kVkReturn = 13;

}  // namespace kvl
