#include "win/shell.h"

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "settings/path_text.h"
#include "win/ui_text.h"

namespace kvl::win {

std::string ProgramFile() {
  // A path of MAX_PATH characters takes up to three bytes a character in UTF-8; a longer one
  // (from a system that allows long paths) is asked for again with room for it.
  std::vector<char> buffer(3 * MAX_PATH + 1);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), size);
    if (length == 0) return {};
    if (length < size) return FromUi(std::string_view(buffer.data(), length));
    if (buffer.size() >= 32 * 1024 * 3) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string ProgramFolder() {
  return PathOfFile(ProgramFile());
}

void ShellOpen(const std::string& target, const std::string& arguments) {
  const UiText file(target);
  const UiText parameters(arguments);
  const UiText folder(ProgramFolder());
  ::ShellExecuteA(nullptr, nullptr, file.c_str(), arguments.empty() ? nullptr : parameters.c_str(),
                  folder.c_str(), SW_SHOWNORMAL);
}

}  // namespace kvl::win
