// TfrmUpdate: asks the maker's web site which newer software there is.
#pragma once

#include <windows.h>

#include <string>

namespace kvl::update {

// Shows the update check modally over owner; the list comes from makerSite + "/update.ini".
void ShowUpdateDialog(HWND owner, const std::string& makerSite);

}  // namespace kvl::update
