// The checks of the user data dialogs, in the order the dialogs run them.
#pragma once

#include <string>

namespace kvl {

// Master passwords the dialogs accept have at least this many characters.
inline constexpr std::size_t kMinDialogPassword = 4;

enum class UserDataProblem {
  kNone,
  kPasswordsDiffer,  // "Password you inputted doesn't match!"
  kNoName,           // "Please input your name."
  kTooShort,         // "Password can't be less than 4 digits"
  kWrongOriginal,    // "The original password you entered was not correct, please reenter it."
  kTooLong,          // over 255 bytes of UTF-8: told, never cut into another password
};

// The new-document dialog: the two passwords, then the name, then the length.
UserDataProblem CheckNewDocument(const std::string& name, const std::string& password,
                                 const std::string& confirmation);

// The change-password dialog: the two new passwords, their length, then the original.
UserDataProblem CheckNewPassword(const std::string& original, const std::string& password,
                                 const std::string& confirmation, const std::string& current);

// The user information dialog.
UserDataProblem CheckUserName(const std::string& name);

}  // namespace kvl
