#include "fill/win_keyboard.h"

#include <windows.h>

namespace kvl {
namespace {

HWND AsHwnd(Keyboard::Window window) {
  return reinterpret_cast<HWND>(window);
}

Keyboard::Window AsWindow(HWND hwnd) {
  return reinterpret_cast<Keyboard::Window>(hwnd);
}

}  // namespace

Keyboard::Window WinKeyboard::ForegroundWindow() {
  return AsWindow(::GetForegroundWindow());
}

Keyboard::Thread WinKeyboard::ThreadOf(Window window) {
  return ::GetWindowThreadProcessId(AsHwnd(window), nullptr);
}

Keyboard::Process WinKeyboard::ProcessOf(Window window) {
  DWORD process = 0;
  if (::GetWindowThreadProcessId(AsHwnd(window), &process) == 0) return 0;
  return process;
}

Keyboard::Thread WinKeyboard::CurrentThread() {
  return ::GetCurrentThreadId();
}

bool WinKeyboard::AttachInput(Thread from, Thread to, bool attach) {
  return ::AttachThreadInput(from, to, attach ? TRUE : FALSE) != FALSE;
}

Keyboard::Window WinKeyboard::Focus() {
  return AsWindow(::GetFocus());
}

Keyboard::Window WinKeyboard::FocusOfThread(Thread thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  if (thread == 0 || !::GetGUIThreadInfo(thread, &info)) return 0;
  return AsWindow(info.hwndFocus);
}

void WinKeyboard::SetFocus(Window control) {
  ::SetFocus(AsHwnd(control));
}

bool WinKeyboard::Responds(Window window) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutA(AsHwnd(window), WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                               kCharTimeoutMs, &ignored) != 0;
}

void WinKeyboard::PressKey(std::uint8_t virtualKey) {
  ::keybd_event(virtualKey, 0, 0, 0);
  ::keybd_event(virtualKey, 0, KEYEVENTF_KEYUP, 0);
}

bool WinKeyboard::TakesUnicode(Window control) {
  return ::IsWindowUnicode(AsHwnd(control)) != FALSE;
}

// WM_CHAR through the W function, as a typed character reaches a window (a key of
// KEYEVENTF_UNICODE input becomes the same WM_CHAR, one for each half of a surrogate pair), but
// sent to the control itself and waited for, like every step of the fill. The A function is no
// use now that our code page is UTF-8: it converts the character from that page before the
// target sees it, and under Wine a byte above 127 arrived as "?".
bool WinKeyboard::SendChar(Window control, char16_t unit) {
  DWORD_PTR ignored = 0;
  return ::SendMessageTimeoutW(AsHwnd(control), WM_CHAR, unit, 1, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                               kCharTimeoutMs, &ignored) != 0;
}

void WinKeyboard::Wait(int milliseconds) {
  ::Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace kvl
