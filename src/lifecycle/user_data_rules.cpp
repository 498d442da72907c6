#include "lifecycle/user_data_rules.h"

#include "core/pass_list.h"

namespace kvl {

UserDataProblem CheckNewDocument(const std::string& name, const std::string& password,
                                 const std::string& confirmation) {
  if (password != confirmation) return UserDataProblem::kPasswordsDiffer;
  if (name.empty()) return UserDataProblem::kNoName;  // blanks count as a name
  if (password.size() < kMinDialogPassword) return UserDataProblem::kTooShort;
  if (password.size() > kShortTextMax) return UserDataProblem::kTooLong;
  return UserDataProblem::kNone;
}

UserDataProblem CheckNewPassword(const std::string& original, const std::string& password,
                                 const std::string& confirmation, const std::string& current) {
  if (password != confirmation) return UserDataProblem::kPasswordsDiffer;
  if (password.size() < kMinDialogPassword) return UserDataProblem::kTooShort;
  if (password.size() > kShortTextMax) return UserDataProblem::kTooLong;
  if (original != current) return UserDataProblem::kWrongOriginal;
  return UserDataProblem::kNone;
}

UserDataProblem CheckUserName(const std::string& name) {
  return name.empty() ? UserDataProblem::kNoName : UserDataProblem::kNone;
}

}  // namespace kvl
