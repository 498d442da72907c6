#include "kvl/console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ios>
#include <utility>

#include "core/burn.h"
#include "core/code_page.h"
#include "kvl/command_context.h"

#ifdef _WIN32
// shellapi.h needs what windows.h defines.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on
#include <fcntl.h>
#include <io.h>

#include "platform/win32/utf16.h"
#else
#include <langinfo.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#endif

namespace kvl::cli {
namespace {

// Reads at most size bytes of standard input; 0 at its end, -1 on an error.
long ReadStdin(char* data, std::size_t size);

// Makes every folder of path from the top down with make (0 or an error code), so that the
// missing ones above it come first. Only the last one's failure counts: a folder above may be
// one the user cannot make but that is there (a share, a drive, a folder without the right to
// list it).
template <typename Make>
int MakeFolders(const std::string& path, Make make) {
  for (std::size_t end = path.find_first_of("/\\", 1); end != std::string::npos;
       end = path.find_first_of("/\\", end + 1)) {
    const std::string folder = path.substr(0, end);
    make(folder);
  }
  return path.empty() ? 0 : make(path);
}

bool WriteAll(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
         std::fflush(stream) == 0;
}

#ifdef _WIN32

HANDLE ConsoleOf(DWORD which) {
  HANDLE h = ::GetStdHandle(which);
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetConsoleMode(h, &mode) ? h : nullptr;
}

// What is typed into a console as UTF-8, at most size bytes (at least four): the console gives it
// as UTF-16, whose every unit takes at most three bytes. A high surrogate that ends a read waits
// for its low one. Ctrl+Z at the start of a line ends the input, as it does for a console's bytes.
long ReadConsoleUtf8(HANDLE console, char* data, std::size_t size) {
  static wchar_t pending = 0;
  static bool lineStart = true;
  std::array<wchar_t, 4096> units{};
  std::size_t count = 0;
  if (pending != 0) units[count++] = std::exchange(pending, L'\0');
  const std::size_t room = std::min(units.size(), size / 3);
  while (count == 0 || (count == 1 && units[0] >= 0xD800 && units[0] <= 0xDBFF)) {
    DWORD got = 0;
    if (!::ReadConsoleW(console, units.data() + count, static_cast<DWORD>(room - count), &got,
                        nullptr)) {
      return -1;
    }
    if (got == 0) break;
    if (lineStart && count == 0 && units[0] == 0x1A) return 0;
    count += got;
    lineStart = units[count - 1] == L'\n';
  }
  if (count > 1 && units[count - 1] >= 0xD800 && units[count - 1] <= 0xDBFF) {
    pending = units[--count];
  }
  const int n = count == 0
                    ? 0
                    : ::WideCharToMultiByte(CP_UTF8, 0, units.data(), static_cast<int>(count), data,
                                            static_cast<int>(size), nullptr, nullptr);
  BurnBytes(units.data(), sizeof units);
  return n;
}

// A file or a pipe gives its bytes as they are.
long ReadStdin(char* data, std::size_t size) {
  if (HANDLE console = ConsoleOf(STD_INPUT_HANDLE)) return ReadConsoleUtf8(console, data, size);
  return _read(0, data, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 20)));
}

// A console shows UTF-16; bytes written to it would be read in its code page. Redirected output
// gets the UTF-8 bytes as they are. What is written may be a password: its UTF-16 is wiped.
bool WriteStream(DWORD which, std::FILE* stream, std::string_view text) {
  HANDLE console = ConsoleOf(which);
  if (console == nullptr) return WriteAll(stream, text);
  std::wstring wide = Utf16FromUtf8(text);
  DWORD written = 0;
  const bool done =
      wide.empty() ||
      (::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
       written == wide.size());
  BurnBytes(wide.data(), wide.size() * sizeof(wchar_t));
  return done;
}

HANDLE g_echoConsole = nullptr;
DWORD g_echoMode = 0;

// Ctrl+C at the password prompt: the console gets its echo back before the process ends.
BOOL WINAPI RestoreEcho(DWORD) {
  if (g_echoConsole != nullptr) ::SetConsoleMode(g_echoConsole, g_echoMode);
  return FALSE;
}

#else

long ReadStdin(char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(0, data, size);
    if (n < 0 && errno == EINTR) continue;
    return static_cast<long>(n);
  }
}

termios g_savedTerminal{};
volatile std::sig_atomic_t g_echoOff = 0;

// A signal at the password prompt: the terminal gets its echo back before the process ends.
extern "C" void RestoreEcho(int signal) {
  if (g_echoOff != 0) ::tcsetattr(0, TCSANOW, &g_savedTerminal);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

bool TerminalIsUtf8() {
  const char* current = std::setlocale(LC_CTYPE, nullptr);
  const std::string saved = current != nullptr ? current : "C";
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  std::setlocale(LC_CTYPE, saved.c_str());
  return utf8;
}

#endif

}  // namespace

class SystemConsole::InputBuffer final : public std::streambuf {
 public:
  ~InputBuffer() override { BurnBytes(buffer_.data(), buffer_.size()); }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const long n = ReadStdin(buffer_.data(), buffer_.size());
    // The stream turns a throw into its bad state: a failed read is not a silent end.
    if (n < 0) throw std::ios_base::failure("cannot read standard input");
    if (n == 0) return traits_type::eof();
    setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::array<char, 65536> buffer_{};
};

SystemConsole::SystemConsole() : input_(std::make_unique<InputBuffer>()) {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#endif
}

SystemConsole::~SystemConsole() = default;

std::streambuf& SystemConsole::Input() {
  return *input_;
}

#ifdef _WIN32

std::vector<std::string> SystemConsole::Arguments(int, char**) {
  // The wide command line: the ANSI one has already turned what the code page lacks into '?'.
  std::vector<std::string> args;
  int count = 0;
  LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (wide == nullptr) return args;
  for (int i = 1; i < count; ++i) args.push_back(Utf8FromUtf16(wide[i]));
  ::LocalFree(wide);
  return args;
}

bool SystemConsole::WriteStdout(std::string_view text) {
  ::SetLastError(0);
  if (WriteStream(STD_OUTPUT_HANDLE, stdout, text)) return true;
  outputError_ = static_cast<int>(::GetLastError());
  return false;
}

bool SystemConsole::WriteStderr(std::string_view text) {
  return WriteStream(STD_ERROR_HANDLE, stderr, text);
}

bool SystemConsole::StdinIsTerminal() {
  return ConsoleOf(STD_INPUT_HANDLE) != nullptr;
}

bool SystemConsole::StderrIsTerminal() {
  return ConsoleOf(STD_ERROR_HANDLE) != nullptr;
}

bool SystemConsole::ReadHiddenLine(std::string_view prompt, std::string& line) {
  line.clear();
  HANDLE console = ConsoleOf(STD_INPUT_HANDLE);
  if (console == nullptr) return false;
  WriteStderr(prompt);
  DWORD mode = 0;
  ::GetConsoleMode(console, &mode);
  g_echoConsole = console;
  g_echoMode = mode;
  ::SetConsoleCtrlHandler(RestoreEcho, TRUE);
  ::SetConsoleMode(console,
                   (mode & ~ENABLE_ECHO_INPUT) | ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT);
  std::wstring typed;
  typed.reserve(1024);
  std::array<wchar_t, 256> chunk{};
  bool ended = false;
  while (!ended) {
    DWORD got = 0;
    if (!::ReadConsoleW(console, chunk.data(), static_cast<DWORD>(chunk.size()), &got, nullptr) ||
        got == 0) {
      break;
    }
    for (DWORD i = 0; i < got && !ended; ++i) {
      if (chunk[i] == L'\n') {
        ended = true;
      } else if (chunk[i] != L'\r' && typed.size() < typed.capacity()) {
        typed.push_back(chunk[i]);
      }
    }
  }
  ::SetConsoleMode(console, mode);
  ::SetConsoleCtrlHandler(RestoreEcho, FALSE);
  g_echoConsole = nullptr;
  WriteStderr("\n");
  // Every character typed, as UTF-8 (which the conversion allocates once, at its size).
  line = Utf8FromUtf16(typed);
  BurnBytes(typed.data(), typed.capacity() * sizeof(wchar_t));
  BurnBytes(chunk.data(), sizeof chunk);
  return ended || !line.empty();
}

// The file functions kvl uses take UTF-8 (SystemFileSystem and EnsureFolder give it to the W
// functions), so every name the command line can give is a name of the system.
bool SystemConsole::NativePath(const std::string& name, std::string& path) {
  path = name;
  return true;
}

std::string SystemConsole::ErrorText(int code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  std::wstring message = n > 0 && text != nullptr ? std::wstring(text, n) : L"system error";
  if (text != nullptr) ::LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                              message.back() == L' ' || message.back() == L'.')) {
    message.pop_back();
  }
  return Utf8FromUtf16(message);
}

int SystemConsole::EnsureFolder(const std::string& path) {
  return MakeFolders(path, [](const std::string& folder) {
    const std::wstring name = Utf16FromUtf8(folder);
    if (::CreateDirectoryW(name.c_str(), nullptr)) return 0;
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    const bool isFolder =
        attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return isFolder ? 0 : static_cast<int>(error);
  });
}

#else

std::vector<std::string> SystemConsole::Arguments(int argc, char** argv) {
  return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

bool SystemConsole::WriteStdout(std::string_view text) {
  errno = 0;
  if (WriteAll(stdout, text)) return true;
  outputError_ = errno;
  return false;
}

bool SystemConsole::WriteStderr(std::string_view text) {
  return WriteAll(stderr, text);
}

bool SystemConsole::StdinIsTerminal() {
  return ::isatty(0) == 1;
}

bool SystemConsole::StderrIsTerminal() {
  return ::isatty(2) == 1;
}

bool SystemConsole::ReadHiddenLine(std::string_view prompt, std::string& line) {
  line.clear();
  WriteStderr(prompt);
  termios quiet{};
  const bool terminal = ::tcgetattr(0, &g_savedTerminal) == 0;
  if (terminal) {
    quiet = g_savedTerminal;
    quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
    g_echoOff = 1;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, RestoreEcho);
    ::tcsetattr(0, TCSAFLUSH, &quiet);
  }
  std::string typed;
  typed.reserve(1024);  // longer lines are cut: no regrowth leaves a copy behind
  bool ended = false;
  bool any = false;
  char c = 0;
  while (ReadStdin(&c, 1) == 1) {
    any = true;
    if (c == '\n') {
      ended = true;
      break;
    }
    if (typed.size() < typed.capacity()) typed.push_back(c);
  }
  c = 0;
  if (terminal) {
    ::tcsetattr(0, TCSAFLUSH, &g_savedTerminal);
    g_echoOff = 0;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signal, SIG_DFL);
  }
  WriteStderr("\n");
  if (!typed.empty() && typed.back() == '\r') typed.pop_back();
  line = TerminalIsUtf8() ? PasswordAsUtf8(typed) : BytesToUtf8(typed);
  Burn(typed);
  return ended || any;
}

bool SystemConsole::NativePath(const std::string& name, std::string& path) {
  path = name;
  return true;
}

std::string SystemConsole::ErrorText(int code) {
  return std::strerror(code);
}

int SystemConsole::EnsureFolder(const std::string& path) {
  return MakeFolders(path, [](const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) == 0) return 0;
    const int error = errno;
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? 0 : error;
  });
}

#endif

bool SystemConsole::FlushOutput(std::string& out) {
  const bool written = WriteStdout(out);
  Burn(out);
  return written;
}

}  // namespace kvl::cli
