/*
 * Reads string table entries as UTF-8 and fills printf-style formats from them; FormatText and
 * ShowMessage load an entry and hand their own variable arguments to VFormat. ShowMessage then
 * passes the filled text to ShowMessageText, which converts the text and the caption to the system
 * page for MessageBoxA.
 */
#include "win/text_resources.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "win/ui_text.h"

namespace kvl::win {
namespace {

// The formats are the program's own string table entries, never outside text.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
std::string VFormat(const std::string& format, va_list args) {
  // Measuring consumes a va_list, so the copy is measured and args stays whole for the writing
  // pass.
  va_list copy;
  va_copy(copy, args);
  const int size = std::vsnprintf(nullptr, 0, format.c_str(), copy);
  va_end(copy);
  // A format error (negative size) gives the format unfilled; an empty result gives an empty text.
  if (size <= 0) return size == 0 ? std::string() : format;
  std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), format.c_str(), args);
  return std::string(buffer.data(), static_cast<std::size_t>(size));
}
#pragma GCC diagnostic pop

}  // namespace

std::string LoadText(UINT id) {
  char buffer[4096];
  // A longer entry is cut to 4095 characters; a missing one copies 0 and gives an empty text.
  const int copied = ::LoadStringA(::GetModuleHandleA(nullptr), id, buffer, sizeof buffer);
  return copied > 0 ? FromUi(std::string_view(buffer, static_cast<std::size_t>(copied)))
                    : std::string();
}

std::string FormatText(UINT id, ...) {
  va_list args;
  va_start(args, id);
  std::string text = VFormat(LoadText(id), args);
  va_end(args);
  return text;
}

int ShowMessage(HWND owner, UINT textId, UINT captionId, UINT style, ...) {
  va_list args;
  va_start(args, style);
  const std::string text = VFormat(LoadText(textId), args);
  va_end(args);
  return ShowMessageText(owner, text, captionId, style);
}

int ShowMessageText(HWND owner, const std::string& text, UINT captionId, UINT style) {
  return ::MessageBoxA(owner, UiText(text).c_str(), UiText(LoadText(captionId)).c_str(), style);
}

}  // namespace kvl::win
