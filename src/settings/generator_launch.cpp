/*
 * Holds the generator's path in one function-local string. It then starts the program at that path
 * without waiting, after checking that a file, not a folder, exists there.
 */
#include "settings/generator_launch.h"

#include <shellapi.h>

#include <cstdint>

#include "platform/win32/utf16.h"
#include "settings/shared_utils.h"
#include "win/shell.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

std::string& StoredPath() {
  static std::string path;
  return path;
}

}  // namespace

void SetGeneratorPath(const std::string& path) {
  StoredPath() = path;
}

const std::string& GeneratorPath() {
  return StoredPath();
}

void StartGenerator(HWND window) {
  const std::string& path = GeneratorPath();
  const std::wstring program = Utf16FromUtf8(path);
  const DWORD attributes = ::GetFileAttributesW(program.c_str());
  if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // The message box belongs to the desktop, not to the window that asked.
    win::ShowMessage(::GetDesktopWindow(), IDS_GENERATOR_MISSING, IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONINFORMATION);
    return;
  }
  // The handle's numeric value goes as an unsigned integer in decimal, and the working folder is
  // the program's own.
  const std::wstring argument = std::to_wstring(reinterpret_cast<std::uintptr_t>(window));
  const std::wstring folder = Utf16FromUtf8(win::ProgramFolder());
  ::ShellExecuteW(nullptr, nullptr, program.c_str(), argument.c_str(), folder.c_str(),
                  SW_SHOWNORMAL);
}

}  // namespace kvl
