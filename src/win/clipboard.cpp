#include "win/clipboard.h"

#include <cstring>
#include <cwchar>

#include "core/burn.h"
#include "win/ui_text.h"

namespace kvl::win {
namespace {

// The formats Windows 10 and later look for before keeping a copy of the clipboard.
constexpr const char* kPrivacyFormats[] = {
    "ExcludeClipboardContentFromMonitorProcessing",
    "CanIncludeInClipboardHistory",
    "CanUploadToCloudClipboard",
};

// Hands a copy of size bytes to the clipboard under format; the clipboard owns it on success.
bool Place(UINT format, const void* data, std::size_t size) {
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, size);
  if (memory == nullptr) return false;
  void* target = ::GlobalLock(memory);
  if (target == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  std::memcpy(target, data, size);
  ::GlobalUnlock(memory);
  if (::SetClipboardData(format, memory) == nullptr) {
    ::GlobalFree(memory);
    return false;
  }
  return true;
}

}  // namespace

OpenedClipboard::OpenedClipboard(HWND owner) {
  // Another program (a clipboard viewer, a remote desktop) may hold the clipboard for a moment.
  for (int attempt = 0; attempt < 10 && !open_; ++attempt) {
    if (attempt > 0) ::Sleep(20);
    open_ = ::OpenClipboard(owner) != 0;
  }
}

OpenedClipboard::~OpenedClipboard() {
  if (open_) ::CloseClipboard();
}

bool CopyToClipboard(HWND owner, std::string_view text, ClipboardContent content) {
  OpenedClipboard clipboard(owner);
  if (!clipboard || !::EmptyClipboard()) return false;
  if (content == ClipboardContent::kSecret) {
    // The marks go first: a secret never sits on the clipboard without them. A DWORD 0 means
    // "no" to history and cloud; the exclusion format only needs to be present.
    const DWORD no = 0;
    for (const char* name : kPrivacyFormats) {
      const UINT format = ::RegisterClipboardFormatA(name);
      if (format == 0 || !Place(format, &no, sizeof no)) {
        ::EmptyClipboard();
        return false;
      }
    }
  }
  std::wstring wide = Utf16Of(text);
  const bool placed = Place(CF_UNICODETEXT, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
  BurnBytes(wide.data(), wide.capacity() * sizeof(wchar_t));
  return placed;
}

bool EmptyClipboardIfUnchanged(HWND owner, DWORD sequence) {
  // Checked with the clipboard open, so that no other program can copy in between.
  OpenedClipboard clipboard(owner);
  if (!clipboard || ::GetClipboardOwner() != owner || ::GetClipboardSequenceNumber() != sequence) {
    return false;
  }
  return ::EmptyClipboard() != FALSE;
}

std::optional<std::string> PasteFromClipboard(HWND owner) {
  if (!::IsClipboardFormatAvailable(CF_UNICODETEXT)) return std::nullopt;
  OpenedClipboard clipboard(owner);
  if (!clipboard) return std::nullopt;
  HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  if (data == nullptr) return std::nullopt;
  const auto* text = static_cast<const wchar_t*>(::GlobalLock(data));
  if (text == nullptr) return std::nullopt;
  // The block may be larger than its text, or (from a careless program) lack the final NUL.
  const std::size_t units = ::GlobalSize(data) / sizeof(wchar_t);
  std::string result = Utf8Of(std::wstring_view(text, wcsnlen(text, units)));
  ::GlobalUnlock(data);
  return result;
}

}  // namespace kvl::win
