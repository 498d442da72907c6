// A small login form for the end-to-end tests of password filling: a plain top-level window (not
// a dialog, so nothing gives its fields the focus back after it was disabled) with two fields and
// a default button that writes what the fields hold to a file.
//
//   login_form.exe OUTPUT [--switch WINDOW] [--second] [--unicode] [--browser] [--vanish]
//                         [--no-focus]
//
// What the fields hold is read as UTF-16 and written as UTF-8.
// --switch WINDOW  brings that window (a decimal handle) to the front as soon as the first field
//                  has taken one character, as a user switching programs during a fill would
// --second         starts with the focus in the second field
// --unicode        makes the second field a Unicode window (created with CreateWindowExW), as in
//                  a program built for Unicode; the first stays a window of the ANSI code page
// --browser        has no field windows: the form keeps the focus on itself and takes characters
//                  itself, TAB moving to its next field and RETURN submitting, as a browser does
// --vanish         destroys the first field when the form is disabled
// --no-focus       starts with no window focused
//
// The message kHang (WM_APP + 7), posted to the form, makes it stop handling messages for good.
//
// Until the fill dialog first disables it, the form puts the focus back where it started whenever
// it is activated, so the test knows the focus at the hotkey; from then on it leaves the focus to
// the default handling, which puts it on the form itself.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kField1 = 101;
constexpr int kField2 = 102;
constexpr UINT kHang = WM_APP + 7;

std::string output;
HWND switchTo = nullptr;
bool browser = false;
bool vanish = false;
bool disabledOnce = false;
HWND startFocus = nullptr;
WNDPROC fieldProcedure = nullptr;
// The browser-like form's own fields and which one takes characters.
std::string browserFields[2];
int browserField = 0;

std::string TextOf(HWND form, int id) {
  if (browser) return browserFields[id == kField1 ? 0 : 1];
  wchar_t wide[1024] = {};
  const int units = ::GetWindowTextW(::GetDlgItem(form, id), wide, 1024);
  char utf8[4096] = {};
  const int bytes =
      ::WideCharToMultiByte(CP_UTF8, 0, wide, units, utf8, sizeof utf8, nullptr, nullptr);
  return std::string(utf8, bytes > 0 ? static_cast<std::size_t>(bytes) : 0);
}

// Written whole under a temporary name, then renamed: the test never reads half a file.
void WriteFields(HWND form) {
  const std::string text = TextOf(form, kField1) + "\n" + TextOf(form, kField2) + "\n";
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
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !disabledOnce) {
        ::DefWindowProcA(hwnd, message, wParam, lParam);
        ::SetFocus(startFocus);
        return 0;
      }
      break;
    case WM_ENABLE:
      if (wParam) break;
      disabledOnce = true;
      if (vanish) ::DestroyWindow(::GetDlgItem(hwnd, kField1));
      break;
    case WM_CHAR:
      if (!browser) break;
      if (wParam == '\t')
        browserField = 1 - browserField;
      else if (wParam == '\r')
        WriteFields(hwnd);
      else
        browserFields[browserField] += static_cast<char>(wParam);
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) WriteFields(hwnd);
      return 0;
    case kHang:
      for (;;) ::Sleep(1000);
    case WM_DESTROY: ::PostQuitMessage(0); return 0;
    default: break;
  }
  return ::DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  if (__argc < 2) return 2;
  output = __argv[1];
  bool second = false;
  bool unicode = false;
  bool noFocus = false;
  for (int i = 2; i < __argc; ++i) {
    const char* option = __argv[i];
    if (std::strcmp(option, "--switch") == 0 && i + 1 < __argc) {
      switchTo = reinterpret_cast<HWND>(
          static_cast<std::uintptr_t>(std::strtoull(__argv[++i], nullptr, 10)));
    } else if (std::strcmp(option, "--second") == 0) {
      second = true;
    } else if (std::strcmp(option, "--unicode") == 0) {
      unicode = true;
    } else if (std::strcmp(option, "--browser") == 0) {
      browser = true;
    } else if (std::strcmp(option, "--vanish") == 0) {
      vanish = true;
    } else if (std::strcmp(option, "--no-focus") == 0) {
      noFocus = true;
    } else {
      return 2;
    }
  }

  WNDCLASSA wc{};
  wc.lpfnWndProc = Form;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = "LoginForm";
  ::RegisterClassA(&wc);
  HWND form = ::CreateWindowExA(WS_EX_CONTROLPARENT, "LoginForm", "Login form", WS_OVERLAPPEDWINDOW,
                                100, 100, 300, 160, nullptr, nullptr, instance, nullptr);
  auto add = [&](const char* cls, const char* text, DWORD style, int id, int y) {
    return ::CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | style, 10, y, 200,
                             22, form, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                             nullptr);
  };
  startFocus = form;
  if (!browser) {
    HWND field1 = add("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, kField1, 10);
    HWND field2 =
        unicode ? ::CreateWindowExW(0, L"EDIT", L"",
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL,
                                    10, 40, 200, 22, form,
                                    reinterpret_cast<HMENU>(INT_PTR{kField2}), instance, nullptr)
                : add("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, kField2, 40);
    add("BUTTON", "Log in", BS_DEFPUSHBUTTON, IDOK, 70);
    fieldProcedure = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(field1, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FirstField)));
    startFocus = second ? field2 : field1;
  }
  if (noFocus) startFocus = nullptr;
  // Shown only once whole, with its focus decided: the tests find it by its being visible.
  ::ShowWindow(form, SW_SHOW);
  ::SetForegroundWindow(form);
  ::SetFocus(startFocus);

  MSG msg;
  while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!browser && ::IsDialogMessageA(form, &msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return 0;
}
