#include "lifecycle/open_dialog.h"

#include "core/burn.h"
#include "core/pass_list.h"
#include "lifecycle/user_data_rules.h"
#include "win/dialog.h"
#include "win/link_label.h"
#include "win/resource_ids.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

class TfrmOpen final : public win::Dialog {
 public:
  TfrmOpen(const std::string& userName, const std::string& hint)
      : Dialog(IDD_OPEN), userName_(userName), hint_(hint) {}
  ~TfrmOpen() override { Burn(password_); }

  std::string TakePassword() { return std::move(password_); }

 protected:
  bool OnInit() override {
    CenterOnScreen();
    SetItemText(IDC_OPEN_WELCOME, win::FormatText(IDS_OPEN_WELCOME, userName_.c_str()));
    ::SendMessageA(Item(IDC_OPEN_PASS), EM_LIMITTEXT, kShortTextMax, 0);
    AddHintTip();
    FocusItem(IDC_OPEN_PASS);
    return false;
  }

  // btnOK
  void OnOK() override {
    std::string typed = ItemText(IDC_OPEN_PASS);
    if (typed.size() < kMinDialogPassword) {
      Burn(typed);
      win::ShowMessage(::GetDesktopWindow(), IDS_PASSWORD_TOO_SHORT, IDS_CAPTION_WARNING,
                       MB_OK | MB_ICONINFORMATION);
      FocusItem(IDC_OPEN_PASS);
      return;
    }
    password_ = ShortText(typed, kTypedPasswordMax);
    Burn(typed);
    End(IDOK);
  }

 private:
  void AddHintTip() {
    win::AddHint(Item(IDC_OPEN_PASS), hint_.empty() ? win::LoadText(IDS_NO_HINT)
                                                    : win::FormatText(IDS_HINT_TIP, hint_.c_str()));
  }

  std::string userName_;
  std::string hint_;
  std::string password_;
};

}  // namespace

bool ShowOpenDialog(HWND owner, const std::string& userName, const std::string& hint,
                    std::string& password) {
  TfrmOpen dialog(userName, hint);
  if (dialog.RunModal(owner) != IDOK) return false;
  password = dialog.TakePassword();
  return true;
}

}  // namespace kvl
