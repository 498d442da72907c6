// The document core's services on Windows (ANSI paths, as every text of the program).
#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <string>

#include "core/services.h"

namespace kvl {
namespace {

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
    const DWORD attributes = ::GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  int ReadFile(const std::string& path, std::size_t maxBytes,
               std::vector<std::uint8_t>& out) override {
    out.clear();
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                             OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    // Sized once from the file's size: a vector grown piece by piece holds twice the file at
    // its peak.
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(h, &size) && size.QuadPart > 0) {
      out.reserve(static_cast<std::size_t>(
          std::min<unsigned long long>(static_cast<unsigned long long>(size.QuadPart), maxBytes)));
    }
    int rc = 0;
    std::uint8_t buffer[65536];
    while (out.size() < maxBytes) {
      const std::size_t want = std::min(sizeof buffer, maxBytes - out.size());
      DWORD got = 0;
      if (!::ReadFile(h, buffer, static_cast<DWORD>(want), &got, nullptr)) {
        rc = static_cast<int>(::GetLastError());
        break;
      }
      if (got == 0) break;
      out.insert(out.end(), buffer, buffer + got);
    }
    ::CloseHandle(h);
    return rc;
  }

  int CreateNew(const std::string& path, std::unique_ptr<OutputFile>& file) override {
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return static_cast<int>(::GetLastError());
    file = std::make_unique<Win32OutputFile>(h);
    return 0;
  }

  int Replace(const std::string& from, const std::string& to) override {
    // One rename: there is never a moment without a file under the target's name. Another
    // program reading the target for a moment (a virus scanner, a backup tool) makes the rename
    // fail with a sharing error; it is tried again a few times before the save gives up.
    for (int attempt = 0;; ++attempt) {
      if (::MoveFileExA(from.c_str(), to.c_str(),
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

  int Remove(const std::string& path) override {
    return ::DeleteFileA(path.c_str()) ? 0 : static_cast<int>(::GetLastError());
  }

  int AlreadyExistsError() const override { return ERROR_FILE_EXISTS; }

  // The ANSI forms take a path of at most MAX_PATH - 1 characters, counted once the text is
  // turned into UTF-16 (a double-byte character is one), and a name of at most 255.
  bool PathFits(const std::string& path) const override {
    if (path.size() > 4 * MAX_PATH) return false;  // no code page spends four bytes on less
    std::wstring wide(path.size(), L'\0');
    const int units = ::MultiByteToWideChar(CP_ACP, 0, path.data(), static_cast<int>(path.size()),
                                            wide.data(), static_cast<int>(wide.size()));
    if (units <= 0 && !path.empty()) return false;
    wide.resize(static_cast<std::size_t>(std::max(units, 0)));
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

}  // namespace kvl
