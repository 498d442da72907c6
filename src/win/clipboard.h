// Text on the Windows clipboard, for every window that copies or pastes. It goes there as Unicode
// text (CF_UNICODETEXT): the 8-bit CF_TEXT would be read by other programs in the code page of the
// user's locale, not ours, and a UTF-8 password would paste as other characters.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace kvl::win {

// The clipboard, open for this thread while the object lives; a few tries when another program
// holds it. False when it could not be had.
class OpenedClipboard {
 public:
  explicit OpenedClipboard(HWND owner);
  ~OpenedClipboard();
  OpenedClipboard(const OpenedClipboard&) = delete;
  OpenedClipboard& operator=(const OpenedClipboard&) = delete;
  explicit operator bool() const { return open_; }

 private:
  bool open_ = false;
};

enum class ClipboardContent {
  kOrdinary,
  // A secret: marked so that Windows keeps it out of clipboard history, out of the cloud
  // clipboard, and away from clipboard monitors.
  kSecret,
};

// Replaces the clipboard's content with text (an empty text too). False when the clipboard could
// not be had or the text not placed.
bool CopyToClipboard(HWND owner, std::string_view text, ClipboardContent content);

// Empties the clipboard when it still holds what owner placed there, unchanged since
// GetClipboardSequenceNumber gave sequence; a later copy of any program is left alone. True when
// it was emptied.
bool EmptyClipboardIfUnchanged(HWND owner, DWORD sequence);

// The clipboard's text up to its first NUL, as UTF-8 (Windows gives the Unicode form of text any
// program put there); nullopt when it holds no text or cannot be opened.
std::optional<std::string> PasteFromClipboard(HWND owner);

}  // namespace kvl::win
