// The document core's services on POSIX systems.
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/services.h"

namespace kvl {
namespace {

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}
  ~PosixOutputFile() override { Close(); }

  int Write(const std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = ::write(fd_, data, size);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return ENOSPC;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return 0;
  }
  int Flush() override { return ::fsync(fd_) == 0 ? 0 : errno; }
  int Close() override {
    if (fd_ < 0) return 0;
    const int rc = ::close(fd_) == 0 ? 0 : errno;
    fd_ = -1;
    return rc;
  }

 private:
  int fd_;
};

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

class PosixFileSystem final : public FileSystem {
 public:
  bool FileExists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  int ReadFile(const std::string& path, std::size_t maxBytes,
               std::vector<std::uint8_t>& out) override {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    // Sized once from the file's size: a vector grown piece by piece holds twice the file at
    // its peak.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
      out.reserve(std::min(static_cast<std::size_t>(st.st_size), maxBytes));
    }
    int rc = 0;
    std::uint8_t buffer[65536];
    while (out.size() < maxBytes) {
      const std::size_t want = std::min(sizeof buffer, maxBytes - out.size());
      const ssize_t n = ::read(fd, buffer, want);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) rc = errno;
      if (n <= 0) break;
      out.insert(out.end(), buffer, buffer + n);
    }
    ::close(fd);
    return rc;
  }

  int CreateNew(const std::string& path, std::unique_ptr<OutputFile>& file) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    file = std::make_unique<PosixOutputFile>(fd);
    return 0;
  }

  int Replace(const std::string& from, const std::string& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    // The rename itself becomes durable with its folder.
    const int dir = ::open(FolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
    return 0;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  int AlreadyExistsError() const override { return EEXIST; }

  bool PathFits(const std::string& path) const override {
    const auto slash = path.find_last_of('/');
    const std::size_t name = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    return path.size() < PATH_MAX && name <= NAME_MAX;
  }
};

class PosixRandom final : public RandomSource {
 public:
  bool Fill(std::uint8_t* data, std::size_t size) override {
    while (size > 0) {
      const ssize_t n = ::getrandom(data, size, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      data += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  }
};

}  // namespace

FileSystem& SystemFileSystem() {
  static PosixFileSystem fs;
  return fs;
}

RandomSource& SystemRandom() {
  static PosixRandom random;
  return random;
}

int RandomFailureError() {
  return EIO;
}

int PasswordRejectedError() {
  return EINVAL;
}

}  // namespace kvl
