// PlugHost.exe: runs one security plug-in for Korvale. Korvale starts it with a pipe as standard
// input and output and sends it frames (see host_protocol.h): first the library to load, then the
// plug-in's calls one at a time. Every text is UTF-8, and so is this process's code page (its
// manifest), which the plug-in's own A calls use (see plugin_contract.h). Whatever the library does
// wrong ends only this process: an unhandled exception or an abort terminates it at once (without
// the system's crash reporting, which would leave it hanging), and Korvale notices the broken pipe.
#include <windows.h>

#include <csignal>
#include <string>

#include "plugins/host_protocol.h"
#include "plugins/pipe_io.h"
#include "win/handles.h"

namespace {

using kvl::plughost::LoadStatus;
using kvl::plughost::ReadAll;
using kvl::plughost::WriteAll;

// The library's path as the W function takes it. Korvale sends it in UTF-8, as every text; the
// A function would read it in the system's code page where Windows ignores our manifest.
std::wstring Utf16Path(const std::string& utf8) {
  const auto size = static_cast<int>(utf8.size());
  const int units = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring path(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, path.data(), units);
  return path;
}

LONG WINAPI EndAtOnce(EXCEPTION_POINTERS* /*exception*/) {
  ::TerminateProcess(::GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

void EndOnAbort(int /*signal*/) {
  ::TerminateProcess(::GetCurrentProcess(), 3);
}

}  // namespace

int WINAPI WinMain(HINSTANCE /*instance*/, HINSTANCE /*previous*/, LPSTR /*commandLine*/,
                   int /*show*/) {
  ::SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
  ::SetUnhandledExceptionFilter(EndAtOnce);
  std::signal(SIGABRT, EndOnAbort);
  // A plug-in loads by its full path only; neither the current folder nor PATH is searched for
  // it, and its own folder only for the libraries it needs.
  ::SetDllDirectoryA("");

  const HANDLE in = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE out = ::GetStdHandle(STD_OUTPUT_HANDLE);
  kvl::win::UniqueModule library;
  kvl::PluginExports exports;
  const kvl::plughost::LoadFunction load = [&](const std::string& path) {
    if (library) return LoadStatus::kNotPlugin;  // one plug-in per helper
    library.reset(
        ::LoadLibraryExW(Utf16Path(path).c_str(), nullptr,
                         LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS));
    if (!library) return LoadStatus::kNoLibrary;
    using kvl::win::ExportedFunction;
    exports.Name = ExportedFunction<kvl::ChkNameFunction>(library.get(), kvl::kChkName);
    exports.Init = ExportedFunction<kvl::ChkInitFunction>(library.get(), kvl::kChkInit);
    exports.Setting = ExportedFunction<kvl::ChkSettingFunction>(library.get(), kvl::kChkSetting);
    exports.Check = ExportedFunction<kvl::ChkCheckFunction>(library.get(), kvl::kChkCheck);
    return exports.Complete() ? LoadStatus::kLoaded : LoadStatus::kNotPlugin;
  };
  const auto send = [&](const std::string& payload) {
    if (!WriteAll(out, kvl::plughost::Frame(payload))) ::ExitProcess(0);
  };
  for (;;) {
    char header[4];
    if (!ReadAll(in, header, sizeof header)) break;  // Korvale closed the pipe: done
    const std::uint32_t size = kvl::plughost::FrameLength(header);
    if (size == 0 || size > kvl::plughost::kMaxFrame) break;
    std::string request(size, '\0');
    if (!ReadAll(in, request.data(), size)) break;
    const bool answered = kvl::plughost::Answer(request, exports, load, send);
    std::fill(request.begin(), request.end(), '\0');
    if (!answered) break;
  }
  // Korvale is done with the plug-in, or something went wrong: no library code runs any more.
  ::TerminateProcess(::GetCurrentProcess(), 0);
  return 0;
}
