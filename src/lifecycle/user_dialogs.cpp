#include "lifecycle/user_dialogs.h"

#include "core/burn.h"
#include "core/pass_list.h"
#include "lifecycle/refusal_texts.h"
#include "lifecycle/user_data_rules.h"
#include "settings/shared_utils.h"
#include "win/dialog.h"
#include "win/link_label.h"
#include "win/resource_ids.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

// Shows the message of a failed check and puts the focus, text selected, where it went wrong.
bool Report(win::Dialog& dialog, UserDataProblem problem, int field) {
  static constexpr UINT kTexts[] = {0, IDS_PASSWORDS_DIFFER, IDS_NO_NAME, IDS_PASSWORD_TOO_SHORT,
                                    IDS_WRONG_ORIGINAL};
  if (problem == UserDataProblem::kNone) return false;
  if (problem == UserDataProblem::kTooLong) {
    win::ShowMessage(dialog.Handle(), IDS_ITEM_TOO_LONG, IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONINFORMATION, FieldText(TextField::kPassword).c_str(),
                     static_cast<int>(kShortTextMax));
  } else {
    win::ShowMessage(dialog.Handle(), kTexts[static_cast<int>(problem)], IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONINFORMATION);
  }
  dialog.FocusItem(field, true);
  return true;
}

void LimitTexts(win::Dialog& dialog, std::initializer_list<int> fields) {
  for (int id : fields) ::SendMessageA(dialog.Item(id), EM_LIMITTEXT, kShortTextMax, 0);
}

class TfrmNew final : public win::Dialog {
 public:
  explicit TfrmNew(UserData& data) : Dialog(IDD_NEW), data_(data) {}

 protected:
  bool OnInit() override {
    CenterOnScreen();
    LimitTexts(*this, {IDC_NEW_NAME, IDC_NEW_PASS1, IDC_NEW_PASS2, IDC_NEW_HINT});
    SetItemText(IDC_NEW_NAME, data_.Name);
    SetChecked(IDC_NEW_CORRECT, data_.NeedCheck);
    SetChecked(IDC_NEW_STRONG, data_.Strong);
    help_.Attach(Item(IDC_NEW_HELP), [] { ShowHelpTopic("pcheck.htm"); });
    hintHelp_.Attach(
        Item(IDC_NEW_HINT_HELP), [] { ShowHelpTopic("new.htm"); }, win::LoadText(IDS_HINT_VISIBLE));
    return true;
  }

  // btnOK
  void OnOK() override {
    const std::string name = ItemText(IDC_NEW_NAME);
    std::string pass1 = ItemText(IDC_NEW_PASS1);
    std::string pass2 = ItemText(IDC_NEW_PASS2);
    const UserDataProblem problem = CheckNewDocument(name, pass1, pass2);
    const int field = problem == UserDataProblem::kPasswordsDiffer ? IDC_NEW_PASS2
                      : problem == UserDataProblem::kNoName        ? IDC_NEW_NAME
                                                                   : IDC_NEW_PASS1;
    Burn(pass2);
    if (Report(*this, problem, field)) {
      Burn(pass1);
      return;
    }
    data_.Name = ShortText(name);
    AssignSecret(data_.Password, pass1);
    data_.Hint = ShortText(ItemText(IDC_NEW_HINT));
    data_.NeedCheck = IsChecked(IDC_NEW_CORRECT);
    data_.Strong = IsChecked(IDC_NEW_STRONG);
    Burn(pass1);
    End(IDOK);
  }

 private:
  UserData& data_;
  win::LinkLabel help_;
  win::LinkLabel hintHelp_;
};

class TfrmPass final : public win::Dialog {
 public:
  explicit TfrmPass(std::string& password) : Dialog(IDD_PASS), password_(password) {}

 protected:
  bool OnInit() override {
    CenterOnScreen();
    LimitTexts(*this, {IDC_PASS_OLD, IDC_PASS_NEW1, IDC_PASS_NEW2});
    return true;
  }

  void OnOK() override {
    std::string original = ItemText(IDC_PASS_OLD);
    std::string pass1 = ItemText(IDC_PASS_NEW1);
    std::string pass2 = ItemText(IDC_PASS_NEW2);
    const UserDataProblem problem = CheckNewPassword(original, pass1, pass2, password_);
    const int field =
        problem == UserDataProblem::kPasswordsDiffer ? IDC_PASS_NEW2
        : problem == UserDataProblem::kTooShort || problem == UserDataProblem::kTooLong
            ? IDC_PASS_NEW1
            : IDC_PASS_OLD;
    Burn(original);
    Burn(pass2);
    if (Report(*this, problem, field)) {
      Burn(pass1);
      return;
    }
    AssignSecret(password_, pass1);
    Burn(pass1);
    End(IDOK);
  }

 private:
  std::string& password_;
};

class TfrmUser final : public win::Dialog {
 public:
  explicit TfrmUser(const UserData& data) : Dialog(IDD_USER), copy_(data) {}
  ~TfrmUser() override { Burn(copy_.Password); }
  UserData& Result() { return copy_; }

 protected:
  bool OnInit() override {
    CenterOnScreen();
    LimitTexts(*this, {IDC_USER_NAME, IDC_USER_HINT});
    SetItemText(IDC_USER_NAME, copy_.Name);
    SetItemText(IDC_USER_HINT, copy_.Hint);
    SetChecked(IDC_USER_CORRECT, copy_.NeedCheck);
    // A changed password stays in the dialog's copy until the dialog is confirmed.
    changePassword_.Attach(Item(IDC_USER_PASS),
                           [this] { ShowPassDialog(Handle(), copy_.Password); });
    return true;
  }

  void OnOK() override {
    const std::string name = ItemText(IDC_USER_NAME, copy_.Name);
    if (Report(*this, CheckUserName(name), IDC_USER_NAME)) return;
    copy_.Name = ShortText(name);
    copy_.Hint = ShortText(ItemText(IDC_USER_HINT, copy_.Hint));
    copy_.NeedCheck = IsChecked(IDC_USER_CORRECT);
    End(IDOK);
  }

 private:
  UserData copy_;
  win::LinkLabel changePassword_;
};

}  // namespace

bool ShowNewDialog(HWND owner, UserData& data) {
  TfrmNew dialog(data);
  return dialog.RunModal(owner) == IDOK;
}

bool ShowUserDialog(HWND owner, UserData& data) {
  TfrmUser dialog(data);
  if (dialog.RunModal(owner) != IDOK) return false;
  Burn(data.Password);
  data = dialog.Result();
  return true;
}

bool ShowPassDialog(HWND owner, std::string& password) {
  std::string copy = password;
  TfrmPass dialog(copy);
  const bool confirmed = dialog.RunModal(owner) == IDOK;
  if (confirmed) AssignSecret(password, copy);
  Burn(copy);
  return confirmed;
}

}  // namespace kvl
