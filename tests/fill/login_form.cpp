// A small login form for the end-to-end tests of password filling: two fields and a default
// button that writes what the fields hold to a file.
//
//   login_form.exe OUTPUT [WINDOW]
//
// With WINDOW (a decimal window handle), the form brings that window to the front as soon as
// its first field has taken one character, as a user switching programs during a fill would.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kField1 = 101;
constexpr int kField2 = 102;

std::string output;
HWND switchTo = nullptr;
HWND lastFocus = nullptr;
WNDPROC fieldProcedure = nullptr;

std::string TextOf(HWND window) {
  char buffer[1024] = {};
  ::GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

// Written whole under a temporary name, then renamed: the test never reads half a file.
void WriteFields(HWND form) {
  const std::string text =
      TextOf(::GetDlgItem(form, kField1)) + "\n" + TextOf(::GetDlgItem(form, kField2)) + "\n";
  const std::string temporary = output + ".tmp";
  if (FILE* f = std::fopen(temporary.c_str(), "wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    ::MoveFileExA(temporary.c_str(), output.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
}

LRESULT CALLBACK FirstField(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = ::CallWindowProcA(fieldProcedure, hwnd, message, wParam, lParam);
  // Before the character's sender hears back from us.
  if ((message == WM_IME_CHAR || message == WM_CHAR) && switchTo != nullptr) {
    ::SetForegroundWindow(switchTo);
    switchTo = nullptr;
  }
  return result;
}

LRESULT CALLBACK Form(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case DM_GETDEFID: return MAKELRESULT(IDOK, DC_HASDEFID);
    // As a dialog does: the field that had the focus gets it back when the form is activated.
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = ::GetFocus();
        if (focus != nullptr && ::IsChild(hwnd, focus)) lastFocus = focus;
      } else if (lastFocus != nullptr) {
        ::SetFocus(lastFocus);
        return 0;
      }
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) WriteFields(hwnd);
      return 0;
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: break;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  output = __argv[1];
  if (__argc > 2)
    switchTo =
        reinterpret_cast<HWND>(static_cast<std::uintptr_t>(std::strtoull(__argv[2], nullptr, 10)));

  WNDCLASSA wc{};
  wc.lpfnWndProc = Form;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "LoginForm";
  ::RegisterClassA(&wc);
  HWND form = ::CreateWindowExA(WS_EX_CONTROLPARENT, "LoginForm", "Login form",
                                WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 160, nullptr,
                                nullptr, instance, nullptr);
  auto add = [&](const char* cls, const char* text, DWORD style, int id, int y) {
    return ::CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, 200,
                             22, form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                             nullptr);
  };
  HWND field1 = add("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, kField1, 10);
  add("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, kField2, 40);
  add("BUTTON", "Log in", BS_DEFPUSHBUTTON, IDOK, 70);
  fieldProcedure = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(field1, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FirstField)));
  lastFocus = field1;
  ::SetForegroundWindow(form);
  ::SetFocus(field1);

  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (::IsDialogMessageA(form, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
