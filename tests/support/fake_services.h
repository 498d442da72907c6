// Test doubles for the core's system services: an in-memory file system that can fail any step of
// a save, and a seeded random source.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <random>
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
};

inline constexpr int kFaultError = 5;  // the code every injected failure reports

inline constexpr int kTooLongError = 206;  // what CreateNew gives for a path past the limits

class MemoryFileSystem final : public FileSystem {
 public:
  std::map<std::string, std::vector<std::uint8_t>> files;
  Faults faults;
  // The longest path and the longest name (after the last "\\" or "/") taken, in bytes.
  std::size_t maxPath = SIZE_MAX;
  std::size_t maxName = SIZE_MAX;
  // Every path CreateNew was asked for, in order.
  std::vector<std::string> created;

  bool FileExists(const std::string& path) override { return files.count(path) != 0; }

  int ReadFile(const std::string& path, std::size_t maxBytes,
               std::vector<std::uint8_t>& out) override {
    out.clear();
    auto it = files.find(path);
    if (it == files.end()) return 2;
    if (faults.readFails) return kFaultError;
    out.assign(it->second.begin(),
               it->second.begin() + static_cast<long>(std::min(maxBytes, it->second.size())));
    return 0;
  }

  int CreateNew(const std::string& path, std::unique_ptr<OutputFile>& file) override {
    created.push_back(path);
    if (!PathFits(path)) return kTooLongError;
    if (faults.createFails) return kFaultError;
    if (files.count(path)) return AlreadyExistsError();
    files[path];
    file = std::make_unique<File>(*this, path);
    return 0;
  }

  int Replace(const std::string& from, const std::string& to) override {
    if (faults.replaceFails) return kFaultError;
    auto it = files.find(from);
    if (it == files.end()) return 2;
    files[to] = std::move(it->second);
    files.erase(from);
    return 0;
  }

  int Remove(const std::string& path) override { return files.erase(path) ? 0 : 2; }

  int AlreadyExistsError() const override { return 80; }

  bool PathFits(const std::string& path) const override {
    const auto separator = path.find_last_of("\\/");
    const std::size_t name =
        separator == std::string::npos ? path.size() : path.size() - separator - 1;
    return path.size() <= maxPath && name <= maxName;
  }

 private:
  class File final : public OutputFile {
   public:
    File(MemoryFileSystem& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    int Write(const std::uint8_t* data, std::size_t size) override {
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
