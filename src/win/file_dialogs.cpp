/*
 * Wraps the system's open and save file dialogs. Run converts every text argument with UiText,
 * fills an OPENFILENAMEA with them, and converts the chosen path back with FromUi. The two public
 * functions differ only in the save flag and in whether they pass a starting folder or a filter
 * index.
 */
#include "win/file_dialogs.h"

#include <commdlg.h>

#include <algorithm>
#include <vector>

#include "win/ui_text.h"

namespace kvl::win {
namespace {

std::optional<std::string> Run(HWND owner, const std::string& title, const std::string& filter,
                               const std::string& suggestedName, bool save,
                               const OpenFrom& from = {}, int* filterIndex = nullptr) {
  // A path of MAX_PATH characters takes up to three bytes a character in UTF-8.
  std::vector<char> file(3 * MAX_PATH + 1, '\0');
  const UiText suggested(suggestedName);
  // The suggested name is cut to fit, always leaving a final NUL; an empty name leaves the buffer
  // empty.
  suggested.view().copy(file.data(), file.size() - 1);
  // The dialog wants the parts separated by NULs and the whole ended by two.
  std::string parts(UiText(filter).view());
  std::replace(parts.begin(), parts.end(), '|', '\0');
  // Example: "Docs(*.kvl)|*.kvl" becomes "Docs(*.kvl)\0*.kvl\0", and c_str's own terminator adds
  // the second final NUL.
  parts += '\0';
  const UiText caption(title);
  const UiText extension(from.extension);
  const UiText folder(from.folder);
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = parts.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = caption.c_str();
  ofn.lpstrDefExt = extension.c_str();
  // nFilterIndex counts from 1; when it is left at 0, the dialog starts on the first filter.
  if (filterIndex != nullptr) ofn.nFilterIndex = static_cast<DWORD>(*filterIndex);
  if (!from.folder.empty()) ofn.lpstrInitialDir = folder.c_str();
  ofn.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_PATHMUSTEXIST |
              (save ? OFN_OVERWRITEPROMPT : OFN_FILEMUSTEXIST);
  const BOOL chosen = save ? ::GetSaveFileNameA(&ofn) : ::GetOpenFileNameA(&ofn);
  if (!chosen) return std::nullopt;
  // The chosen type is written back only when the user confirmed a file.
  if (filterIndex != nullptr) *filterIndex = static_cast<int>(ofn.nFilterIndex);
  return FromUi(file.data());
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
