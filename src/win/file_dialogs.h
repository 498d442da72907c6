// The system's open and save file dialogs for Korvale documents.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kvl::win {

// Where an open dialog starts and what it adds to a name typed without extension.
struct OpenFrom {
  std::string folder;  // empty: the system's choice
  std::string extension = "kvl";
};

// filter: the string table's form, parts separated by "|" ("Korvale documents(*.kvl)|*.kvl").
// The chosen path, or nullopt on Cancel. The save dialog asks before replacing a file; given
// filterIndex, it starts with that file type (1 for the first) and gives back the one chosen.
std::optional<std::string> ChooseOpenFile(HWND owner, const std::string& title,
                                          const std::string& filter, const OpenFrom& from = {});
std::optional<std::string> ChooseSaveFile(HWND owner, const std::string& title,
                                          const std::string& filter,
                                          const std::string& suggestedName,
                                          int* filterIndex = nullptr);

}  // namespace kvl::win
