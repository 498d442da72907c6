// The operating-system services the document core needs, behind small interfaces so that
// tests can replace them (and make any step of a save fail).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kvl {

// A file being written. Destroying it closes it, ignoring errors.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // 0 only when every byte was written; otherwise an error code.
  virtual int Write(const std::uint8_t* data, std::size_t size) = 0;
  // Pushes the data through to the storage device.
  virtual int Flush() = 0;
  virtual int Close() = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual bool FileExists(const std::string& path) = 0;
  // Reads at most maxBytes from the start of the file into out; 0 or an error code.
  virtual int ReadFile(const std::string& path, std::size_t maxBytes,
                       std::vector<std::uint8_t>& out) = 0;
  // Creates a file that must not exist yet.
  virtual int CreateNew(const std::string& path, std::unique_ptr<OutputFile>& file) = 0;
  // Moves from over to in one step, replacing to when it exists, and makes it durable.
  virtual int Replace(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // The code CreateNew gives when the file already exists.
  virtual int AlreadyExistsError() const = 0;
  // True when the system takes path as a file's name: the whole path and its last name are
  // within the system's limits.
  virtual bool PathFits(const std::string& path) const = 0;
};

class RandomSource {
 public:
  virtual ~RandomSource() = default;
  // Fills the buffer with unpredictable bytes; false when the source failed.
  virtual bool Fill(std::uint8_t* data, std::size_t size) = 0;
};

// The real services of the running system (POSIX or Win32).
FileSystem& SystemFileSystem();
RandomSource& SystemRandom();

// Error code given by a save when the system's random source fails.
int RandomFailureError();

// Error code given by a save whose master password no document can carry.
int PasswordRejectedError();

}  // namespace kvl
