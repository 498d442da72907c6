#include "win/file_dialogs.h"

#include <commdlg.h>

#include <algorithm>

namespace kvl::win {
namespace {

std::optional<std::string> Run(HWND owner, const std::string& title, const std::string& filter,
                               const std::string& suggestedName, bool save,
                               const OpenFrom& from = {}, int* filterIndex = nullptr) {
  char file[MAX_PATH * 4] = {};
  suggestedName.copy(file, sizeof file - 1);
  // The dialog wants the parts separated by NULs and the whole ended by two.
  std::string parts = filter;
  std::replace(parts.begin(), parts.end(), '|', '\0');
  parts += '\0';
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = parts.c_str();
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrTitle = title.c_str();
  ofn.lpstrDefExt = from.extension.c_str();
  if (filterIndex != nullptr) ofn.nFilterIndex = static_cast<DWORD>(*filterIndex);
  if (!from.folder.empty()) ofn.lpstrInitialDir = from.folder.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST |
              (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn);
  if (!chosen) return std::nullopt;
  if (filterIndex != nullptr) *filterIndex = static_cast<int>(ofn.nFilterIndex);
  return std::string(file);
}

}  // namespace

std::optional<std::string> ChooseOpenFile(HWND owner, const std::string& title,
                                          const std::string& filter, const OpenFrom& from) {
  return Run(owner, title, filter, {}, false, from);
}

std::optional<std::string> ChooseSaveFile(HWND owner, const std::string& title,
                                          const std::string& filter,
                                          const std::string& suggestedName, int* filterIndex) {
  return Run(owner, title, filter, suggestedName, true, {}, filterIndex);
}

}  // namespace kvl::win
