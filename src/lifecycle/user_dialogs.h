// The user data dialogs: TfrmNew (a new document's owner and password), TfrmUser (the open
// document's user data) and TfrmPass (changing the master password). Each works on copies and
// hands them back only when confirmed; texts come back cut to 255 bytes.
#pragma once

#include <windows.h>

#include <string>

namespace kvl {

struct UserData {
  std::string Name;
  std::string Password;
  std::string Hint;
  bool NeedCheck = false;
  bool Strong = false;  // the new document's format: strong or classic
};

// data.NeedCheck and data.Strong are the check boxes' first states; data.Name is suggested.
bool ShowNewDialog(HWND owner, UserData& data);
bool ShowUserDialog(HWND owner, UserData& data);
bool ShowPassDialog(HWND owner, std::string& password);

}  // namespace kvl
