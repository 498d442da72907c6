// The operating-system services the document core needs, behind small interfaces so that
// tests can replace them (and make any step of a save fail).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace kvl {

// A file's size and last-write time, as the check before a save compares them.
struct FileInfo {
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the system's own units and epoch; only compared
  bool operator==(const FileInfo&) const = default;
};

// A document held against every other saver, around the check of what the file holds and its
// replacement. Destroying it lets the next saver in, and so does the end of its process, however
// that comes: a killed saver never blocks a later one. Readers are never held up.
class FileLock {
 public:
  virtual ~FileLock() = default;
  // The locked file's size and last-write time; 0 or an error code.
  virtual int Info(FileInfo& info) = 0;
  // Reads the whole locked file from its start, handing it to piece a part at a time; 0 or an
  // error code. The check of an unchanged document hashes it as it comes, never holding it whole.
  virtual int Read(const std::function<void(std::span<const std::uint8_t>)>& piece) = 0;
  // Moves from over the locked file in one step and makes it durable, as FileSystem::Replace does.
  // The lock ends with it, done or not: afterwards the file under the name is no longer the one
  // locked. kTryAgain: nothing moved, and the file is to be locked and compared again, because
  // the file under the name was no longer the locked one at the moment of the move (a program
  // that does not lock moved its own there), or because the system could not move over a file
  // held open, so the lock was let go first, and the file was busy then (another saver may have
  // come in).
  static constexpr int kTryAgain = -1;
  virtual int ReplaceWith(const std::string& from) = 0;
};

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
  // Reads the whole file, and gives its size and last-write time as the same open file has them.
  virtual int ReadWhole(const std::string& path, std::vector<std::uint8_t>& out,
                        FileInfo& info) = 0;
  // The size and last-write time of the file path names; 0, MissingError() when there is none,
  // or another error code.
  virtual int Stat(const std::string& path, FileInfo& info) = 0;
  // Locks the existing file path names against other savers, trying until timeoutMs have passed:
  // 0, LockTimeoutError() when another saver held it all that time, MissingError() when there is
  // no file, or another error code.
  virtual int Lock(const std::string& path, int timeoutMs, std::unique_ptr<FileLock>& lock) = 0;
  // The file path names once symbolic links (and junctions) are followed: saving there replaces
  // that file and keeps the links. path itself when it names no link.
  virtual std::string FinalPath(const std::string& path) = 0;
  // Creates a file that must not exist yet.
  virtual int CreateNew(const std::string& path, std::unique_ptr<OutputFile>& file) = 0;
  // Moves from over to in one step, replacing to when it exists, and makes it durable.
  virtual int Replace(const std::string& from, const std::string& to) = 0;
  // Moves from to to in one step only while no file is there (AlreadyExistsError() when one is),
  // and makes it durable: the save of a document that did not exist when its writer looked.
  virtual int MoveNew(const std::string& from, const std::string& to) = 0;
  virtual int Remove(const std::string& path) = 0;
  // The code CreateNew gives when the file already exists.
  virtual int AlreadyExistsError() const = 0;
  // The code Stat and Lock give when there is no file.
  virtual int MissingError() const = 0;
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

// Error code given by a save with a text its document cannot store (FindRefusedText names it).
int TextRejectedError();

// Error code given by a save when another saver held the document longer than the lock waits.
int LockTimeoutError();

}  // namespace kvl
