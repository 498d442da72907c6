#include "kvl/console.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ios>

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

long ReadStdin(char* data, std::size_t size) {
  return _read(0, data, static_cast<unsigned>(std::min<std::size_t>(size, 1 << 20)));
}

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int n =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view wide, UINT codePage, bool* lossy = nullptr) {
  if (lossy != nullptr) *lossy = false;
  if (wide.empty()) return {};
  // The system refuses the "default character used" report for UTF-8.
  BOOL usedDefault = FALSE;
  BOOL* report = codePage == CP_UTF8 || lossy == nullptr ? nullptr : &usedDefault;
  const DWORD flags = codePage == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  const int n = ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()),
                                      nullptr, 0, nullptr, report);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(codePage, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, report);
  if (lossy != nullptr) *lossy = n == 0 || usedDefault;
  return out;
}

HANDLE ConsoleOf(DWORD which) {
  HANDLE h = ::GetStdHandle(which);
  DWORD mode = 0;
  return h != INVALID_HANDLE_VALUE && h != nullptr && ::GetConsoleMode(h, &mode) ? h : nullptr;
}

// A console shows UTF-16; bytes written to it would be read in its code page.
bool WriteStream(DWORD which, std::FILE* stream, std::string_view text) {
  HANDLE console = ConsoleOf(which);
  if (console == nullptr) return WriteAll(stream, text);
  const std::wstring wide = Widen(text);
  DWORD written = 0;
  return wide.empty() || (::WriteConsoleW(console, wide.data(), static_cast<DWORD>(wide.size()),
                                          &written, nullptr) &&
                          written == wide.size());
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
  for (int i = 1; i < count; ++i) args.push_back(Narrow(wide[i], CP_UTF8));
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
  // The program's password boxes give the bytes of the ANSI code page; a password that code
  // page cannot hold is taken as its UTF-8 bytes.
  bool lossy = false;
  line = Narrow(typed, CP_ACP, &lossy);
  if (lossy) {
    Burn(line);
    line = Narrow(typed, CP_UTF8);
  }
  BurnBytes(typed.data(), typed.capacity() * sizeof(wchar_t));
  BurnBytes(chunk.data(), sizeof chunk);
  return ended || !line.empty();
}

bool SystemConsole::NativePath(const std::string& name, std::string& path) {
  if (::GetACP() == CP_UTF8) {
    path = name;
    return true;
  }
  bool lossy = false;
  path = Narrow(Widen(name), CP_ACP, &lossy);
  return !lossy || name.empty();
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
  return Narrow(message, CP_UTF8);
}

int SystemConsole::EnsureFolder(const std::string& path) {
  return MakeFolders(path, [](const std::string& folder) {
    if (::CreateDirectoryA(folder.c_str(), nullptr)) return 0;
    const DWORD error = ::GetLastError();
    const DWORD attributes = ::GetFileAttributesA(folder.c_str());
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
