// Texts between our code, where every text is UTF-8, and Windows' A functions and windows, which
// take and give texts in the system's ANSI code page (GetACP). The programs' manifest makes that
// page UTF-8 (Windows 10 1903 and later), and then nothing is converted here. Older Windows ignore
// the manifest: there every text that crosses is converted between UTF-8 and the system page. A
// character that page lacks shows as "?" (never as a look-alike letter), and a text read back as
// it was shown is recognised, so that showing a text never changes it.
//
// Every text given to or taken from an A function or a window goes through here; the temporary
// copies made on the way are wiped, since the text may be a password.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace kvl::win {

// A text of ours as the A functions take it: NUL-terminated, in the system page (or codePage).
class UiText {
 public:
  explicit UiText(std::string_view utf8);
  UiText(std::string_view utf8, UINT codePage);
  ~UiText();
  UiText(const UiText&) = delete;
  UiText& operator=(const UiText&) = delete;

  const char* c_str() const { return text_.c_str(); }
  // For the structures that name a text as char* (tree items, tool tips).
  char* data() { return text_.data(); }
  std::string_view view() const { return text_; }

 private:
  std::string text_;
};

// A text an A function or a window gave, in the system page (or codePage), as UTF-8. shown is the
// text of ours the window was given: when text is what shown became in the system page, the
// result is shown itself, with the characters the page lacked.
std::string FromUi(std::string_view text, std::string_view shown = {});
std::string FromUi(std::string_view text, std::string_view shown, UINT codePage);

// The whole text of a window, as FromUi gives it; and a window's text set.
std::string ReadWindowText(HWND window, std::string_view shown = {});
void WriteWindowText(HWND window, std::string_view utf8);

// Texts Windows keeps as UTF-16 whatever the code page (the clipboard's Unicode text). The
// caller wipes a result that holds a secret.
std::wstring Utf16Of(std::string_view utf8);
std::string Utf8Of(std::wstring_view utf16);

// The program's command line arguments after its name.
std::vector<std::string> CommandLineArguments();

}  // namespace kvl::win
