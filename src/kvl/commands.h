// The kvl commands, over streams and a host that stands for the terminal and the system, so that
// all of kvl but its console runs in tests.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/argon2.h"
#include "core/services.h"

namespace kvl::cli {

// Exit codes beyond the open results 1 to 6 (kvl::OpenResult), as sysexits.h names them.
inline constexpr int kExitUsage = 64;
inline constexpr int kExitData = 65;
inline constexpr int kExitIo = 74;
// Another program held the document for the whole wait of a save: nothing was written, and the
// same command run again may well succeed.
inline constexpr int kExitBusy = 75;

// The shortest master password import accepts: the program's own dialogs never accept fewer
// bytes, so a document with a shorter one could not be opened there.
inline constexpr std::size_t kMinNewPassword = 4;

class Host {
 public:
  virtual ~Host() = default;
  // True when standard input is an interactive terminal.
  virtual bool StdinIsTerminal() = 0;
  // True when standard error is an interactive terminal: only then does a long command show its
  // progress there, since in a file or a pipe the updates would only be clutter.
  virtual bool StderrIsTerminal() { return false; }
  // Writes a progress update to standard error at once (err is written only at the end).
  virtual void WriteProgress(std::string_view text) { static_cast<void>(text); }
  // Milliseconds of a clock that never goes back, from any start: it spaces progress updates
  // and times a key derivation.
  virtual std::int64_t SteadyMs();
  // The key derivation costs of a strong document made or re-keyed here: fitted to this machine
  // once a run (about half a second an open), never below the defaults.
  virtual crypto::Argon2Costs FittedStrongCosts();
  // Writes prompt to the terminal, reads one line without echo and gives it as the document
  // bytes the program would have made of the typed text. False when nothing could be read.
  virtual bool ReadHiddenLine(std::string_view prompt, std::string& line) = 0;
  // The name the system's file functions take for a file name given on the command line
  // (UTF-8); false when the system cannot express it.
  virtual bool NativePath(const std::string& name, std::string& path) = 0;
  // A system error code as text.
  virtual std::string ErrorText(int code) = 0;
  // Creates a folder (path as NativePath gives it) with the folders above it that are missing;
  // 0, or the system's error code.
  virtual int EnsureFolder(const std::string& path) = 0;
  // Writes what out holds to standard output and wipes it, for commands whose output is too
  // large to hold whole; false when not all of it could be written. This one keeps it in out,
  // where Run's caller finds it.
  virtual bool FlushOutput(std::string& out) {
    static_cast<void>(out);
    return true;
  }
  // The system's error code of the last write to standard output that failed, 0 when unknown.
  virtual int OutputError() { return 0; }
  // The files documents are read from and saved to, and the randomness of saves.
  virtual FileSystem& Files() { return SystemFileSystem(); }
  virtual RandomSource& Random() { return SystemRandom(); }
};

// "cannot write to standard output" with the system's reason when the host knows it.
std::string CannotWriteOutput(Host& host);

// Reads one line of in (without its CR LF or LF) into line. False at the end of input.
bool ReadLine(std::istream& in, std::string& line);

// Appends the rest of in to text, never leaving a copy behind when the text grows.
bool ReadRest(std::istream& in, std::string& text);

// Runs kvl with the arguments after the program name. Everything for standard output goes to
// out (which the caller prints and wipes) and is there only on success, but for what list and
// export hand to host.FlushOutput as they go; messages for standard error go to err. Returns the
// exit code.
int Run(const std::vector<std::string>& args, Host& host, std::istream& in, std::string& out,
        std::string& err);

}  // namespace kvl::cli
