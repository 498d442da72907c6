#include "update/winhttp_download.h"

#include <winhttp.h>

#include <algorithm>
#include <vector>

#include "platform/win32/utf16.h"
#include "win/handles.h"

namespace kvl::update {

// What the download thread and the window share. The window's stop and the thread's posting
// happen under one lock, so once Abort returns nothing of the transfer reaches the window.
struct Transfer {
  SRWLOCK lock = SRWLOCK_INIT;
  bool stopped = false;
  bool delivered = false;  // the done message was posted: the file is the window's to remove
  HWND window = nullptr;
  int ticket = 0;
  std::wstring url;
  std::wstring file;  // the temporary file, kept in the UTF-16 the system named it in

  // Posts unless stopped; false when stopped.
  bool Post(UINT message, LPARAM lParam) {
    ::AcquireSRWLockExclusive(&lock);
    const bool stop = stopped;
    if (!stop) {
      ::PostMessageA(window, message, static_cast<WPARAM>(ticket), lParam);
      delivered = message == kDoneMessage;
    }
    ::ReleaseSRWLockExclusive(&lock);
    return !stop;
  }
  bool Stopped() {
    ::AcquireSRWLockShared(&lock);
    const bool stop = stopped;
    ::ReleaseSRWLockShared(&lock);
    return stop;
  }
  // True when the file was complete and handed over, so the thread no longer removes it.
  bool Stop() {
    ::AcquireSRWLockExclusive(&lock);
    stopped = true;
    const bool complete = delivered;
    ::ReleaseSRWLockExclusive(&lock);
    return complete;
  }
};

namespace {

struct InternetTraits {
  using Handle = HINTERNET;
  static Handle Invalid() { return nullptr; }
  static bool Valid(Handle h) { return h != nullptr; }
  static void Close(Handle h) { ::WinHttpCloseHandle(h); }
};
using UniqueInternet = win::Unique<InternetTraits>;

// How long a silent server is waited for, in milliseconds.
constexpr int kResolveTimeout = 10000;
constexpr int kConnectTimeout = 10000;
constexpr int kSendTimeout = 15000;
constexpr int kReceiveTimeout = 15000;

struct UrlParts {
  INTERNET_SCHEME scheme;
  std::wstring host;
  INTERNET_PORT port;
  std::wstring path;  // with the query
};

std::optional<UrlParts> Crack(const std::wstring& url) {
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (url.empty() || !::WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) {
    return std::nullopt;
  }
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS) {
    return std::nullopt;
  }
  UrlParts result{parts.nScheme, std::wstring(parts.lpszHostName, parts.dwHostNameLength),
                  parts.nPort, std::wstring(parts.lpszUrlPath, parts.dwUrlPathLength)};
  if (parts.lpszExtraInfo != nullptr)
    result.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (result.host.empty()) return std::nullopt;
  return result;
}

enum class Outcome { kDone, kFailed, kStopped };

Outcome Fetch(Transfer& transfer) {
  const std::optional<UrlParts> url = Crack(transfer.url);
  if (!url) return Outcome::kFailed;
  UniqueInternet session(::WinHttpOpen(L"Korvale", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                                       WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return Outcome::kFailed;
  ::WinHttpSetTimeouts(session.get(), kResolveTimeout, kConnectTimeout, kSendTimeout,
                       kReceiveTimeout);
  UniqueInternet connection(::WinHttpConnect(session.get(), url->host.c_str(), url->port, 0));
  if (!connection) return Outcome::kFailed;
  UniqueInternet request(
      ::WinHttpOpenRequest(connection.get(), L"GET", url->path.c_str(), nullptr, WINHTTP_NO_REFERER,
                           WINHTTP_DEFAULT_ACCEPT_TYPES,
                           url->scheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0));
  if (!request) return Outcome::kFailed;
  // A redirect is answered with its own status, which is not 200: the list is only taken from
  // the address asked, so no redirect can lead to another scheme (or a file, or a share).
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  if (!::WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy)) {
    return Outcome::kFailed;
  }
  if (!::WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !::WinHttpReceiveResponse(request.get(), nullptr)) {
    return transfer.Stopped() ? Outcome::kStopped : Outcome::kFailed;
  }

  DWORD status = 0;
  DWORD size = sizeof status;
  if (!::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                             WINHTTP_HEADER_NAME_BY_INDEX, &status, &size,
                             WINHTTP_NO_HEADER_INDEX) ||
      status != 200) {
    return Outcome::kFailed;
  }

  std::uint64_t totalSize = 0;
  wchar_t lengthText[32] = {};
  DWORD lengthSize = sizeof lengthText;
  if (::WinHttpQueryHeaders(request.get(), WINHTTP_QUERY_CONTENT_LENGTH,
                            WINHTTP_HEADER_NAME_BY_INDEX, lengthText, &lengthSize,
                            WINHTTP_NO_HEADER_INDEX)) {
    totalSize = std::wcstoull(lengthText, nullptr, 10);
    if (totalSize > kMaxListSize) return Outcome::kFailed;
  }

  win::UniqueHandle file(::CreateFileW(transfer.file.c_str(), GENERIC_WRITE, 0, nullptr,
                                       CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr));
  if (!file) return Outcome::kFailed;
  std::vector<char> buffer(8192);
  std::uint64_t readed = 0;
  for (;;) {
    // Asking what has arrived first lets each piece be counted as it comes, not a full
    // buffer later.
    DWORD available = 0;
    if (!::WinHttpQueryDataAvailable(request.get(), &available)) {
      return transfer.Stopped() ? Outcome::kStopped : Outcome::kFailed;
    }
    DWORD got = 0;
    const DWORD want = std::clamp<DWORD>(available, 1, static_cast<DWORD>(buffer.size()));
    if (!::WinHttpReadData(request.get(), buffer.data(), want, &got)) {
      return transfer.Stopped() ? Outcome::kStopped : Outcome::kFailed;
    }
    if (transfer.Stopped()) return Outcome::kStopped;
    if (got == 0) break;
    readed += got;
    if (readed > kMaxListSize) return Outcome::kFailed;
    DWORD written = 0;
    if (!::WriteFile(file.get(), buffer.data(), got, &written, nullptr) || written != got) {
      return Outcome::kFailed;
    }
    const int percent = ProgressPercent(totalSize, readed);
    if (percent >= 0 && !transfer.Post(kProgressMessage, percent)) return Outcome::kStopped;
  }
  if (totalSize != 0 && readed != totalSize) return Outcome::kFailed;  // cut short
  return Outcome::kDone;
}

DWORD WINAPI Run(void* parameter) {
  const std::unique_ptr<std::shared_ptr<Transfer>> owned(
      static_cast<std::shared_ptr<Transfer>*>(parameter));
  Transfer& transfer = **owned;
  const Outcome outcome = Fetch(transfer);
  if (outcome == Outcome::kDone && transfer.Post(kDoneMessage, 0)) return 0;
  ::DeleteFileW(transfer.file.c_str());
  if (outcome == Outcome::kFailed) transfer.Post(kErrorMessage, 0);
  return 0;
}

// A new empty file of a name no one else has, in the temporary folder (a user's, whose name may be
// in any script). GetTempFileName takes a folder and gives a name of at most MAX_PATH units.
std::wstring UniqueTempFile() {
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  const DWORD length = ::GetTempPathW(std::size(folder), folder);
  if (length == 0 || length > MAX_PATH) return {};
  if (::GetTempFileNameW(folder, L"kvu", 0, name) == 0) return {};
  return name;
}

}  // namespace

WinHttpDownload::~WinHttpDownload() {
  Abort();
}

void WinHttpDownload::Start(int ticket, const std::string& url) {
  Abort();
  auto transfer = std::make_shared<Transfer>();
  transfer->window = window_;
  transfer->ticket = ticket;
  transfer->url = Utf16FromUtf8(url);
  transfer->file = UniqueTempFile();
  current_ = transfer;
  if (transfer->file.empty()) {
    transfer->Post(kErrorMessage, 0);
    return;
  }
  auto* parameter = new std::shared_ptr<Transfer>(transfer);
  win::UniqueHandle thread(::CreateThread(nullptr, 0, Run, parameter, 0, nullptr));
  if (!thread) {
    delete parameter;
    ::DeleteFileW(transfer->file.c_str());
    transfer->Post(kErrorMessage, 0);
  }
}

void WinHttpDownload::Abort() {
  if (current_ && current_->Stop()) ::DeleteFileW(current_->file.c_str());
  current_.reset();
}

std::optional<std::string> WinHttpDownload::TakeList(int ticket) {
  if (!current_ || current_->ticket != ticket) return std::nullopt;
  const std::wstring name = current_->file;
  current_.reset();
  std::optional<std::string> bytes;
  {
    win::UniqueHandle file(::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size{};
    if (file && ::GetFileSizeEx(file.get(), &size) &&
        static_cast<std::uint64_t>(size.QuadPart) <= kMaxListSize) {
      std::string content(static_cast<std::size_t>(size.QuadPart), '\0');
      DWORD got = 0;
      if (content.empty() || (::ReadFile(file.get(), content.data(),
                                         static_cast<DWORD>(content.size()), &got, nullptr) &&
                              got == content.size())) {
        bytes = std::move(content);
      }
    }
  }
  ::DeleteFileW(name.c_str());
  return bytes;
}

}  // namespace kvl::update
