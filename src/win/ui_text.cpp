/*
 * Converts texts between UTF-8 and the system ANSI page through a UTF-16 step: Widen turns bytes
 * of one page into UTF-16, and Narrow turns UTF-16 into another page. UiText carries texts out to
 * the A functions and FromUi brings them back; both skip conversion when the page is UTF-8. The
 * UTF-16 step lives in a WideStep and is burned when it goes, and each UiText burns its own text
 * when it is destroyed.
 */
#include "win/ui_text.h"

#include <cstdlib>

#include "core/burn.h"

namespace kvl::win {
namespace {

// The UTF-16 step of a conversion, wiped when it goes.
struct WideStep {
  std::wstring text;
  WideStep() = default;
  WideStep(const WideStep&) = delete;
  WideStep& operator=(const WideStep&) = delete;
  // The whole capacity is burned, not only the size, since the buffer may hold more than the
  // current text.
  ~WideStep() { BurnBytes(text.data(), text.capacity() * sizeof(wchar_t)); }
};

// Each result is sized by asking first, so that no buffer grows and leaves a copy behind.
void Widen(std::string_view text, UINT codePage, std::wstring& wide) {
  wide.clear();
  if (text.empty()) return;
  const int size = static_cast<int>(text.size());
  const int units = ::MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  // Input the page cannot convert gives 0 units and leaves wide empty.
  if (units <= 0) return;
  wide.resize(static_cast<std::size_t>(units));
  ::MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), units);
}

void Narrow(std::wstring_view wide, UINT codePage, std::string& text) {
  text.clear();
  if (wide.empty()) return;
  const int size = static_cast<int>(wide.size());
  // A character the page lacks becomes "?", never a look-alike that would read as another text;
  // the few pages that take no flags convert without.
  DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  int bytes =
      ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  // A page that rejects WC_NO_BEST_FIT_CHARS fails with ERROR_INVALID_FLAGS; the size is asked
  // again without flags, and the same flags are kept for the writing call.
  if (bytes <= 0 && flags != 0 && ::GetLastError() == ERROR_INVALID_FLAGS) {
    flags = 0;
    bytes = ::WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, nullptr);
  }
  if (bytes <= 0) return;
  text.resize(static_cast<std::size_t>(bytes));
  ::WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), bytes, nullptr, nullptr);
}

}  // namespace

UiText::UiText(std::string_view utf8) : UiText(utf8, ::GetACP()) {}

UiText::UiText(std::string_view utf8, UINT codePage) {
  if (codePage == CP_UTF8) {
    text_.assign(utf8);
    return;
  }
  WideStep wide;
  Widen(utf8, CP_UTF8, wide.text);
  Narrow(wide.text, codePage, text_);
}

UiText::~UiText() {
  Burn(text_);
}

std::string FromUi(std::string_view text, std::string_view shown) {
  return FromUi(text, shown, ::GetACP());
}

std::string FromUi(std::string_view text, std::string_view shown, UINT codePage) {
  if (codePage == CP_UTF8) return std::string(text);
  // Recognises a text read back as it was shown: shown "é" on a page without it goes out as "?",
  // the window gives "?" back, and the result is "é" rather than "?".
  if (!shown.empty() && UiText(shown, codePage).view() == text) return std::string(shown);
  WideStep wide;
  Widen(text, codePage, wide.text);
  std::string utf8;
  Narrow(wide.text, CP_UTF8, utf8);
  return utf8;
}

std::string ReadWindowText(HWND window, std::string_view shown) {
  const int length = ::GetWindowTextLengthA(window);
  // One more byte for the NUL GetWindowTextA writes; a failed read (0) leaves an empty text.
  std::string raw(static_cast<std::size_t>(length) + 1, '\0');
  const int copied = ::GetWindowTextA(window, raw.data(), length + 1);
  raw.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
  // On a UTF-8 page the raw text is already the result, so it is returned instead of burned.
  if (::GetACP() == CP_UTF8) return raw;
  std::string text = FromUi(raw, shown);
  Burn(raw);
  return text;
}

void WriteWindowText(HWND window, std::string_view utf8) {
  ::SetWindowTextA(window, UiText(utf8).c_str());
}

std::wstring Utf16Of(std::string_view utf8) {
  std::wstring wide;
  Widen(utf8, CP_UTF8, wide);
  return wide;
}

std::string Utf8Of(std::wstring_view utf16) {
  std::string utf8;
  Narrow(utf16, CP_UTF8, utf8);
  return utf8;
}

std::vector<std::string> CommandLineArguments() {
  std::vector<std::string> arguments;
  // __argv holds the arguments in the system page; index 0 is the program's name and is skipped.
  for (int i = 1; i < __argc; ++i) arguments.push_back(FromUi(__argv[i]));
  return arguments;
}

}  // namespace kvl::win
