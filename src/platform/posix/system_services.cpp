// The document core's services on POSIX systems.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>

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

// A rename or a new name becomes durable with its folder.
void SyncFolderOf(const std::string& path) {
  const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
}

FileInfo InfoOf(const struct stat& st) {
  return {static_cast<std::uint64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Reads the open file from where it stands to its end, at most maxBytes.
int ReadOpenFile(int fd, std::size_t size, std::size_t maxBytes, std::vector<std::uint8_t>& out) {
  out.clear();
  // Sized once from the file's size: a vector grown piece by piece holds twice the file at its
  // peak.
  out.reserve(std::min(size, maxBytes));
  std::uint8_t buffer[65536];
  while (out.size() < maxBytes) {
    const std::size_t want = std::min(sizeof buffer, maxBytes - out.size());
    const ssize_t n = ::read(fd, buffer, want);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    out.insert(out.end(), buffer, buffer + n);
  }
  return 0;
}

int Rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return errno;
  SyncFolderOf(to);
  return 0;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev;
}

// Moves path to the first free name path.1, path.2, ... beside it.
void KeepAside(const std::string& path) {
  for (int n = 1; n < 1000; ++n) {
    const std::string name = path + "." + std::to_string(n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0 ||
        errno != EEXIST) {
      return;
    }
  }
}

// flock on the document itself. Another saver's flock waits for it; readers never ask for it.
class PosixFileLock final : public FileLock {
 public:
  PosixFileLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFileLock() override { ::close(fd_); }

  int Info(FileInfo& info) override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return errno;
    info = InfoOf(st);
    return 0;
  }
  int Read(const std::function<void(std::span<const std::uint8_t>)>& piece) override {
    if (::lseek(fd_, 0, SEEK_SET) != 0) return errno;
    std::uint8_t buffer[65536];
    for (;;) {
      const ssize_t n = ::read(fd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      if (n == 0) return 0;
      piece({buffer, static_cast<std::size_t>(n)});
    }
  }
  // A saver waiting for the lock holds the replaced file open; once it has the lock it sees that
  // the name now names another file, and locks that one instead.
  //
  // A program that does not lock (a sync engine putting down the other machine's version) may
  // move its file over the locked one between the check and this move. The move is therefore an
  // exchange, which hands back the file it displaced: when that is not the locked one, the
  // exchange is undone and the other program's file is compared as any change would be.
  int ReplaceWith(const std::string& from) override {
    struct stat ours {};
    if (::stat(from.c_str(), &ours) != 0) return errno;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) != 0) {
      // File systems that cannot exchange get the plain move; one where the name is gone has
      // lost the document meanwhile, which the next look finds.
      if (errno == EINVAL || errno == ENOSYS) return Rename(from, path_);
      return errno == ENOENT ? kTryAgain : errno;
    }
    struct stat locked {};
    struct stat displaced {};
    if (::fstat(fd_, &locked) == 0 && ::stat(from.c_str(), &displaced) == 0 &&
        SameFile(locked, displaced)) {
      ::unlink(from.c_str());
      SyncFolderOf(path_);
      return 0;
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path_.c_str(), RENAME_EXCHANGE) != 0) {
      const int error = errno;
      KeepAside(from);  // the other program's file, which the failed save would remove
      return error;
    }
    // Yet another program's file, come within this moment, is kept under a name of its own
    // rather than removed with the temporary file.
    struct stat back {};
    if (::stat(from.c_str(), &back) == 0 && !SameFile(back, ours)) KeepAside(from);
    return kTryAgain;
  }

 private:
  int fd_;
  std::string path_;
};

class PosixFileSystem final : public FileSystem {
 public:
  bool FileExists(const std::string& path) override {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  }

  int ReadFile(const std::string& path, std::size_t maxBytes,
               std::vector<std::uint8_t>& out) override {
    FileInfo info;
    return Read(path, maxBytes, out, info);
  }

  int ReadWhole(const std::string& path, std::vector<std::uint8_t>& out, FileInfo& info) override {
    return Read(path, SIZE_MAX, out, info);
  }

  int Stat(const std::string& path, FileInfo& info) override {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno;
    info = InfoOf(st);
    return 0;
  }

  int Lock(const std::string& path, int timeoutMs, std::unique_ptr<FileLock>& lock) override {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Waiters poll rather than block, so that the wait can end; a little randomness keeps them
    // from polling in step.
    std::minstd_rand jitter(static_cast<unsigned>(::getpid()));
    for (;;) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return errno;
      int rc = 0;
      while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) {
          rc = errno;
          break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
          rc = LockTimeoutError();
          break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(500 + jitter() % 4000));
      }
      // The file locked must still be the one the name names: a saver that held it may have
      // moved its new file over it meanwhile.
      struct stat locked {};
      struct stat named {};
      if (rc == 0 && ::fstat(fd, &locked) != 0) rc = errno;
      if (rc == 0 && ::stat(path.c_str(), &named) != 0) rc = errno;
      if (rc == 0 && SameFile(locked, named)) {
        lock = std::make_unique<PosixFileLock>(fd, path);
        return 0;
      }
      ::close(fd);
      if (rc != 0) return rc;
    }
  }

  std::string FinalPath(const std::string& path) override {
    std::string at = path;
    // As many links as the system itself follows in one path.
    for (int hop = 0; hop < 40; ++hop) {
      struct stat st {};
      if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return at;
      std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : PATH_MAX), '\0');
      const ssize_t n = ::readlink(at.c_str(), target.data(), target.size());
      if (n <= 0) return at;
      target.resize(static_cast<std::size_t>(n));
      at = target.front() == '/' || at.find('/') == std::string::npos
               ? target
               : at.substr(0, at.find_last_of('/') + 1) + target;
    }
    return at;
  }

  int CreateNew(const std::string& path, std::unique_ptr<OutputFile>& file) override {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return errno;
    file = std::make_unique<PosixOutputFile>(fd);
    return 0;
  }

  int Replace(const std::string& from, const std::string& to) override { return Rename(from, to); }

  int MoveNew(const std::string& from, const std::string& to) override {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0) {
      // Some file systems cannot rename without replacing; a new link fails on an existing name
      // just as well.
      if (errno != EINVAL && errno != ENOSYS) return errno;
      if (::link(from.c_str(), to.c_str()) != 0) return errno;
      ::unlink(from.c_str());
    }
    SyncFolderOf(to);
    return 0;
  }

  int Remove(const std::string& path) override { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

  int AlreadyExistsError() const override { return EEXIST; }

  int MissingError() const override { return ENOENT; }

  bool PathFits(const std::string& path) const override {
    const auto slash = path.find_last_of('/');
    const std::size_t name = slash == std::string::npos ? path.size() : path.size() - slash - 1;
    return path.size() < PATH_MAX && name <= NAME_MAX;
  }

 private:
  static int Read(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& out,
                  FileInfo& info) {
    out.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    int rc = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (rc == 0) {
      info = InfoOf(st);
      rc = ReadOpenFile(fd, static_cast<std::size_t>(st.st_size), maxBytes, out);
    }
    ::close(fd);
    return rc;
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

int TextRejectedError() {
  return EILSEQ;
}

int LockTimeoutError() {
  return EWOULDBLOCK;
}

}  // namespace kvl
