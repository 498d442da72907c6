#include "win/shell.h"

#include <windows.h>

#include <shellapi.h>

#include "settings/path_text.h"

namespace kvl::win {

std::string ProgramFile() {
  char buffer[MAX_PATH * 4];
  const DWORD length = ::GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  return std::string(buffer, length < sizeof buffer ? length : 0);
}

std::string ProgramFolder() {
  return PathOfFile(ProgramFile());
}

void ShellOpen(const std::string& target) {
  const std::string folder = ProgramFolder();
  ::ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr, folder.c_str(), SW_SHOWNORMAL);
}

}  // namespace kvl::win
