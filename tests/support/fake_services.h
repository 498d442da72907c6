// Test doubles for the core's system services: an in-memory file system that can fail any step of
// a save, and a seeded random source.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "core/services.h"

namespace kvl::test {

// Where a MemoryFileSystem fails on purpose.
struct Faults {
  // Write fails after this many bytes of the file have been written (-1: never).
  long long writeFailsAtByte = -1;
  bool createFails = false;
  bool flushFails = false;
  bool closeFails = false;
  bool replaceFails = false;
  bool readFails = false;
  bool statFails = false;
};

inline constexpr int kFaultError = 5;  // the code every injected failure reports

inline constexpr int kTooLongError = 206;  // what CreateNew gives for a path past the limits

inline constexpr int kMissingError = 2;  // what a MemoryFileSystem gives for a missing file

// Paths are names of a map: a link names another path, and what a file holds changes only with
// a write or a move, or when a test sets it (keeping its time, as a rewrite within one tick of the
// clock would).
class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  std::map<std::string, std::string> links;   // symbolic links: path -> the path it names
  std::map<std::string, std::int64_t> times;  // last-write times; missing ones count as 0
  std::set<std::string> locked;               // files a FileLock holds
  // Called as a move over a file (or onto a free name) begins, and as a lock is asked for:
  // another writer's moments.
  std::function<void()> beforeMove;
  std::function<void()> beforeLock;
  // How many moves over a locked file find it busy, as on systems where the lock is let go first.
  int busyMoves = 0;
  Faults faults;
  // The longest path and the longest name (after the last "\\" or "/") taken, in bytes.
  std::size_t maxPath = SIZE_MAX;
  std::size_t maxName = SIZE_MAX;
  // Every path CreateNew was asked for, in order.
  std::vector<std::string> created;

  bool FileExists(const std::string& path) override { return files.count(FinalPath(path)) != 0; }

  int ReadFile(const std::string& path, std::size_t maxBytes,
               std::vector<std::uint8_t>& out) override {
    out.clear();
    auto it = files.find(FinalPath(path));
    if (it == files.end()) return kMissingError;
    if (faults.readFails) return kFaultError;
    out.assign(it->second.begin(),
               it->second.begin() + static_cast<long>(std::min(maxBytes, it->second.size())));
    return 0;
  }

  int ReadWhole(const std::string& path, std::vector<std::uint8_t>& out, FileInfo& info) override {
    if (const int rc = Stat(path, info); rc != 0) return rc;
    return ReadFile(path, SIZE_MAX, out);
  }

  int Stat(const std::string& path, FileInfo& info) override {
    const std::string file = FinalPath(path);
    auto it = files.find(file);
    if (it == files.end()) return kMissingError;
    if (faults.statFails) return kFaultError;
    info = {it->second.size(), times[file]};
    return 0;
  }

  // Never waits: a file another lock holds times out at once.
  int Lock(const std::string& path, int /*timeoutMs*/, std::unique_ptr<FileLock>& lock) override {
    if (beforeLock) beforeLock();
    const std::string file = FinalPath(path);
    if (files.count(file) == 0) return kMissingError;
    if (locked.count(file) != 0) return LockTimeoutError();
    locked.insert(file);
    lock = std::make_unique<HeldFile>(*this, file);
    return 0;
  }

  std::string FinalPath(const std::string& path) override {
    std::string at = path;
    for (auto it = links.find(at); it != links.end(); it = links.find(at)) at = it->second;
    return at;
  }

  int CreateNew(const std::string& path, std::unique_ptr<OutputFile>& file) override {
    created.push_back(path);
    if (!PathFits(path)) return kTooLongError;
    if (faults.createFails) return kFaultError;
    if (files.count(path)) return AlreadyExistsError();
    files[path];
    times[path] = ++clock_;
    file = std::make_unique<File>(*this, path);
    return 0;
  }

  // As a rename, it replaces a link at to, not the file the link names.
  int Replace(const std::string& from, const std::string& to) override {
    if (beforeMove) beforeMove();
    if (faults.replaceFails) return kFaultError;
    auto it = files.find(from);
    if (it == files.end()) return kMissingError;
    files[to] = std::move(it->second);
    times[to] = times[from];
    files.erase(from);
    times.erase(from);
    links.erase(to);
    return 0;
  }

  int MoveNew(const std::string& from, const std::string& to) override {
    if (beforeMove) beforeMove();
    if (files.count(to) != 0 || links.count(to) != 0) return AlreadyExistsError();
    return Replace(from, to);
  }

  int Remove(const std::string& path) override {
    times.erase(path);
    return files.erase(path) ? 0 : kMissingError;
  }

  int AlreadyExistsError() const override { return 80; }

  int MissingError() const override { return kMissingError; }

  bool PathFits(const std::string& path) const override {
    const auto separator = path.find_last_of("\\/");
    const std::size_t name =
        separator == std::string::npos ? path.size() : path.size() - separator - 1;
    return path.size() <= maxPath && name <= maxName;
  }

 private:
  class HeldFile final : public FileLock {
   public:
    HeldFile(MemoryFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    ~HeldFile() override { fs_.locked.erase(path_); }
    int Info(FileInfo& info) override { return fs_.Stat(path_, info); }
    int Read(const std::function<void(std::span<const std::uint8_t>)>& piece) override {
      std::vector<std::uint8_t> out;
      const int rc = fs_.ReadFile(path_, SIZE_MAX, out);
      if (rc == 0) piece(out);
      return rc;
    }
    int ReplaceWith(const std::string& from) override {
      if (fs_.busyMoves > 0) {
        --fs_.busyMoves;
        return kTryAgain;
      }
      return fs_.Replace(from, path_);
    }

   private:
    MemoryFileSystem& fs_;
    std::string path_;
  };

  class File final : public OutputFile {
   public:
    File(MemoryFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    int Write(const std::uint8_t* data, std::size_t size) override {
      fs_.times[path_] = ++fs_.clock_;
      auto& content = fs_.files[path_];
      for (std::size_t i = 0; i < size; ++i) {
        if (fs_.faults.writeFailsAtByte >= 0 &&
            static_cast<long long>(content.size()) >= fs_.faults.writeFailsAtByte) {
          return kFaultError;
        }
        content.push_back(data[i]);
      }
      return 0;
    }
    int Flush() override { return fs_.faults.flushFails ? kFaultError : 0; }
    int Close() override { return fs_.faults.closeFails ? kFaultError : 0; }

   private:
    MemoryFileSystem& fs_;
    std::string path_;
  };

  std::int64_t clock_ = 0;
};

class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(std::uint32_t seed = 1) : engine_(seed) {}
  bool failing = false;
  bool Fill(std::uint8_t* data, std::size_t size) override {
    if (failing) return false;
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(engine_());
    return true;
  }

 private:
  std::mt19937 engine_;
};

}  // namespace kvl::test
