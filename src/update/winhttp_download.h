// The update list's transfer over WinHTTP, on a thread of its own. Its events reach the window
// that asked as posted messages, so they are handled on that window's thread.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>

#include "update/update_check.h"

namespace kvl::update {

// wParam is the ticket of the transfer; lParam of the progress message is the percentage.
inline constexpr UINT kProgressMessage = WM_APP + 40;
inline constexpr UINT kDoneMessage = WM_APP + 41;
inline constexpr UINT kErrorMessage = WM_APP + 42;

struct Transfer;

// One transfer at a time: a start stops the previous one. The answer must be an HTTP 200 of at
// most kMaxListSize bytes from the address itself (redirects are not followed); anything else
// (refused connection, time-out included) is an error, and its temporary file is gone by then. Every
// transfer writes to a temporary file of its own name.
class WinHttpDownload final : public Download {
 public:
  explicit WinHttpDownload(HWND window) : window_(window) {}
  ~WinHttpDownload() override;
  WinHttpDownload(const WinHttpDownload&) = delete;
  WinHttpDownload& operator=(const WinHttpDownload&) = delete;

  void Start(int ticket, const std::string& url) override;
  void Abort() override;

  // After the done message of ticket: the list's bytes, its temporary file removed; nothing
  // when the file cannot be read back.
  std::optional<std::string> TakeList(int ticket);

 private:
  HWND window_;
  std::shared_ptr<Transfer> current_;
};

}  // namespace kvl::update
