// The document core's services on Windows. Paths come in UTF-8, as every text of the program, and
// go to the W functions.
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include "core/services.h"
#include "platform/win32/utf16.h"

namespace kvl {
namespace {

int LastError() {
  return static_cast<int>(::GetLastError());
}

// A handle closed when it goes; never copied, so never closed twice.
class Handle {
 public:
  explicit Handle(HANDLE h = INVALID_HANDLE_VALUE) : h_(h) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE; }
  void Close() {
    if (valid()) ::CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

// Opens an existing file for reading with every other open allowed, as readers do.
HANDLE OpenToRead(const std::string& path, DWORD access) {
  return ::CreateFileW(Utf16FromUtf8(path).c_str(), access,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Opens path for its attributes only, following links. A folder opens only with backup semantics:
// without them it would read as missing.
HANDLE OpenAttributes(const std::string& path) {
  return ::CreateFileW(Utf16FromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

int InfoOf(HANDLE h, FileInfo& info) {
  BY_HANDLE_FILE_INFORMATION data{};
  if (!::GetFileInformationByHandle(h, &data)) return LastError();
  info.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  info.modified =
      static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                data.ftLastWriteTime.dwLowDateTime);
  return 0;
}

// Reads the open file from where it stands, at most maxBytes.
int ReadOpenFile(HANDLE h, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
  out.clear();
  // Sized once from the file's size: a vector grown piece by piece holds twice the file at its
  // peak.
  LARGE_INTEGER size{};
  if (::GetFileSizeEx(h, &size) && size.QuadPart > 0) {
    out.reserve(static_cast<std::size_t>(
        std::min<unsigned long long>(static_cast<unsigned long long>(size.QuadPart), maxBytes)));
  }
  std::uint8_t buffer[65536];
  while (out.size() < maxBytes) {
    const std::size_t want = std::min(sizeof buffer, maxBytes - out.size());
    DWORD got = 0;
    if (!::ReadFile(h, buffer, static_cast<DWORD>(want), &got, nullptr)) return LastError();
    if (got == 0) break;
    out.insert(out.end(), buffer, buffer + got);
  }
  return 0;
}

// One rename: there is never a moment without a file under the target's name. Another program
// reading the target for a moment (a virus scanner, a backup tool) makes the rename fail with a
// sharing error; it is tried again a few times before the save gives up.
int MoveOver(const std::string& from, const std::string& to) {
  const std::wstring source = Utf16FromUtf8(from);
  const std::wstring target = Utf16FromUtf8(to);
  for (int attempt = 0;; ++attempt) {
    if (::MoveFileExW(source.c_str(), target.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const DWORD error = ::GetLastError();
    if ((error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) || attempt == 10) {
      return static_cast<int>(error);
    }
    ::Sleep(50);
  }
}

// FILE_RENAME_INFO as Windows 10 reads it for FileRenameInfoEx: flags where older headers have
// only the BOOLEAN ReplaceIfExists, at the same place.
struct RenameInfoEx {
  DWORD Flags;
  HANDLE RootDirectory;
  DWORD FileNameLength;
  WCHAR FileName[1];
};
constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
constexpr DWORD kRenameReplaceIfExists = 0x1;
constexpr DWORD kRenamePosixSemantics = 0x2;

// Moves from over to while to is still open elsewhere (as the lock holds it), as Windows 10 (from
// version 1809, on NTFS) allows: the open handles keep the replaced file. False where the system
// cannot (older versions, other file systems, Wine 8).
bool MoveOverOpenFile(const std::string& from, const std::string& to) {
  Handle file(::CreateFileW(Utf16FromUtf8(from).c_str(), DELETE | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  const std::wstring target = Utf16FromUtf8(to);
  std::vector<wchar_t> full(32768);
  const DWORD length =
      ::GetFullPathNameW(target.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
  if (length == 0 || length >= full.size()) return false;
  std::vector<std::uint8_t> buffer(offsetof(RenameInfoEx, FileName) + (length + 1) * sizeof(WCHAR));
  auto* info = reinterpret_cast<RenameInfoEx*>(buffer.data());
  info->Flags = kRenameReplaceIfExists | kRenamePosixSemantics;
  info->RootDirectory = nullptr;
  info->FileNameLength = length * sizeof(WCHAR);
  std::copy(full.begin(), full.begin() + length + 1, info->FileName);
  if (!::SetFileInformationByHandle(file.get(), kFileRenameInfoEx, info,
                                    static_cast<DWORD>(buffer.size()))) {
    return false;
  }
  // What MOVEFILE_WRITE_THROUGH does for the other way.
  ::FlushFileBuffers(file.get());
  return true;
}

// The document opened for reading and writing while sharing only reading and deleting: another
// saver's open of it fails with a sharing violation until this handle is closed, while readers
// (who share everything) open it as usual.
class Win32FileLock final : public FileLock {
 public:
  Win32FileLock(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}

  int Info(FileInfo& info) override { return InfoOf(handle_.get(), info); }
  int Read(const std::function<void(std::span<const std::uint8_t>)>& piece) override {
    LARGE_INTEGER start{};
    if (!::SetFilePointerEx(handle_.get(), start, nullptr, FILE_BEGIN)) return LastError();
    std::uint8_t buffer[65536];
    for (;;) {
      DWORD got = 0;
      if (!::ReadFile(handle_.get(), buffer, sizeof buffer, &got, nullptr)) return LastError();
      if (got == 0) return 0;
      piece({buffer, got});
    }
  }
  // Where the system cannot move a file over one still open, the lock is let go just before the
  // move, which is tried once: a file busy then may be another saver's, so it is compared again
  // under a new lock rather than moved over blindly. Left open is a saver that checked the file
  // and let it go within that moment, before this move.
  int ReplaceWith(const std::string& from) override {
    if (MoveOverOpenFile(from, path_)) return 0;
    handle_.Close();
    if (::MoveFileExW(Utf16FromUtf8(from).c_str(), Utf16FromUtf8(path_).c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const int error = LastError();
    if (error != ERROR_SHARING_VIOLATION && error != ERROR_ACCESS_DENIED) return error;
    // A virus scanner or a backup tool reading the file for a moment is waited out this way too.
    ::Sleep(50);
    return kTryAgain;
  }

 private:
  Handle handle_;
  std::string path_;
};

class Win32OutputFile final : public OutputFile {
 public:
  explicit Win32OutputFile(HANDLE handle) : handle_(handle) {}
  ~Win32OutputFile() override { Close(); }

  int Write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!::WriteFile(handle_, data, chunk, &written, nullptr))
        return static_cast<int>(::GetLastError());
      // A full disk or a quota can report success with fewer bytes written.
      if (written == 0) return ERROR_HANDLE_DISK_FULL;
      data += written;
      size -= written;
    }
    return 0;
  }
  int Flush() override {
    return ::FlushFileBuffers(handle_) ? 0 : static_cast<int>(::GetLastError());
  }
  int Close() override {
    if (handle_ == INVALID_HANDLE_VALUE) return 0;
    const int rc = ::CloseHandle(handle_) ? 0 : static_cast<int>(::GetLastError());
    handle_ = INVALID_HANDLE_VALUE;
    return rc;
  }

 private:
  HANDLE handle_;
};

class Win32FileSystem final : public FileSystem {
 public:
  bool FileExists(const std::string& path) override {
    const DWORD attributes = ::GetFileAttributesW(Utf16FromUtf8(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  int ReadFile(const std::string& path, std::size_t maxBytes,
               std::vector<std::uint8_t>& out) override {
    out.clear();
    Handle h(OpenToRead(path, GENERIC_READ));
    if (!h.valid()) return LastError();
    return ReadOpenFile(h.get(), maxBytes, out);
  }

  int ReadWhole(const std::string& path, std::vector<std::uint8_t>& out, FileInfo& info) override {
    out.clear();
    Handle h(OpenToRead(path, GENERIC_READ));
    if (!h.valid()) return LastError();
    if (const int rc = InfoOf(h.get(), info); rc != 0) return rc;
    return ReadOpenFile(h.get(), SIZE_MAX, out);
  }

  // Through an open handle, which follows links where the attribute functions would not.
  int Stat(const std::string& path, FileInfo& info) override {
    Handle h(OpenAttributes(path));
    if (!h.valid()) return LastError();
    return InfoOf(h.get(), info);
  }

  int Lock(const std::string& path, int timeoutMs, std::unique_ptr<FileLock>& lock) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Waiters poll, so that the wait can end; a little randomness keeps them from polling in step.
    std::minstd_rand jitter(::GetCurrentProcessId());
    const std::wstring name = Utf16FromUtf8(path);
    for (;;) {
      const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
      if (h != INVALID_HANDLE_VALUE) {
        lock = std::make_unique<Win32FileLock>(h, path);
        return 0;
      }
      const int error = LastError();
      if (error != ERROR_SHARING_VIOLATION) return error;
      if (std::chrono::steady_clock::now() >= deadline) return LockTimeoutError();
      ::Sleep(1 + jitter() % 5);
    }
  }

  std::string FinalPath(const std::string& path) override {
    Handle h(OpenAttributes(path));
    if (!h.valid()) return path;
    // Room for the longest path PathFits takes, with the \\?\UNC\ the name comes with: a longer
    // one would not be taken anyway.
    wchar_t final[MAX_PATH + 16];
    const DWORD length = ::GetFinalPathNameByHandleW(h.get(), final, std::size(final),
                                                     FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= std::size(final)) return path;
    // The name comes as \\?\C:\... or \\?\UNC\server\share\...; the other functions take it
    // without the prefix, within their length.
    std::string resolved = Utf8FromUtf16({final, length});
    if (resolved.starts_with("\\\\?\\UNC\\")) {
      resolved = "\\\\" + resolved.substr(8);
    } else if (resolved.starts_with("\\\\?\\")) {
      resolved = resolved.substr(4);
    }
    return PathFits(resolved) ? resolved : path;
  }

  int CreateNew(const std::string& path, std::unique_ptr<OutputFile>& file) override {
    HANDLE h = ::CreateFileW(Utf16FromUtf8(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    file = std::make_unique<Win32OutputFile>(h);
    return 0;
  }

  int Replace(const std::string& from, const std::string& to) override {
    return MoveOver(from, to);
  }

  int MoveNew(const std::string& from, const std::string& to) override {
    if (::MoveFileExW(Utf16FromUtf8(from).c_str(), Utf16FromUtf8(to).c_str(),
                      MOVEFILE_WRITE_THROUGH)) {
      return 0;
    }
    const int error = LastError();
    return error == ERROR_ALREADY_EXISTS ? AlreadyExistsError() : error;
  }

  int Remove(const std::string& path) override {
    return ::DeleteFileW(Utf16FromUtf8(path).c_str()) ? 0 : static_cast<int>(::GetLastError());
  }

  int AlreadyExistsError() const override { return ERROR_FILE_EXISTS; }

  int MissingError() const override { return ERROR_FILE_NOT_FOUND; }

  // A path of at most MAX_PATH - 1 UTF-16 units (the W functions' limit without the \\?\ form),
  // whose name takes at most 255; UTF-8 spends up to three bytes on a unit.
  bool PathFits(const std::string& path) const override {
    if (path.size() > 3 * (MAX_PATH - 1) || path.find('\0') != std::string::npos) return false;
    // Bytes that are not UTF-8 name no file of ours.
    if (!path.empty() && ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, path.data(),
                                               static_cast<int>(path.size()), nullptr, 0) == 0) {
      return false;
    }
    const std::wstring wide = Utf16FromUtf8(path);
    const auto slash = wide.find_last_of(L"\\/");
    const std::size_t name = slash == std::wstring::npos ? wide.size() : wide.size() - slash - 1;
    return wide.size() <= MAX_PATH - 1 && name <= 255;
  }
};

class Win32Random final : public RandomSource {
 public:
  bool Fill(std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const ULONG chunk = size > 0x10000000 ? 0x10000000 : static_cast<ULONG>(size);
      if (::BCryptGenRandom(nullptr, data, chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
        return false;
      }
      data += chunk;
      size -= chunk;
    }
    return true;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static Win32FileSystem fs;
  return fs;
}

RandomSource& SystemRandom() {
  static Win32Random random;
  return random;
}

int RandomFailureError() {
  return ERROR_GEN_FAILURE;
}

int PasswordRejectedError() {
  return ERROR_INVALID_PASSWORD;
}

int TextRejectedError() {
  return ERROR_NO_UNICODE_TRANSLATION;
}

int LockTimeoutError() {
  return ERROR_TIMEOUT;
}

}  // namespace kvl
