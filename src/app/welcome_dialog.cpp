#include "app/welcome_dialog.h"

#include <string>

#include "win/resource_ids.h"
#include "win/dialog.h"

namespace kvl {
namespace {

constexpr int kNewIcon = 5;
constexpr int kOpenIcon = 6;

class TfrmWelcome final : public win::Dialog {
 public:
  TfrmWelcome(HIMAGELIST icons, bool& showWelcome)
      : Dialog(IDD_WELCOME), icons_(icons), showWelcome_(showWelcome) {}
  ~TfrmWelcome() override {
    for (HICON icon : iconHandles_) {
      if (icon != nullptr) ::DestroyIcon(icon);
    }
  }
  int result = 0;

 protected:
  bool OnInit() override {
    CenterOnScreen();
    CenterTitle();
    SetPicture(IDC_WEL_NEW, kNewIcon, 0);
    SetPicture(IDC_WEL_OPEN, kOpenIcon, 1);
    return true;
  }
  bool OnCommand(int id, int code, HWND) override {
    if (code != BN_CLICKED || (id != IDC_WEL_NEW && id != IDC_WEL_OPEN)) return false;
    result = id == IDC_WEL_NEW ? 1 : 2;
    Finish();
    return true;
  }
  // btnClose, or Esc.
  void OnCancel() override { Finish(); }
  INT_PTR OnMessage(UINT message, WPARAM, LPARAM, bool& handled) override {
    if (message == WM_CLOSE) {  // the close box keeps ShowWelcome as it was
      handled = true;
      End(IDCANCEL);
    }
    return 0;
  }

 private:
  void Finish() {
    showWelcome_ = !IsChecked(IDC_WEL_NOSHOW);
    End(IDOK);
  }
  void CenterTitle() {
    HWND title = Item(IDC_WEL_TITLE);
    RECT client{}, label{};
    ::GetClientRect(Handle(), &client);
    ::GetWindowRect(title, &label);
    ::MapWindowPoints(nullptr, Handle(), reinterpret_cast<POINT*>(&label), 2);
    const int width = label.right - label.left;
    ::SetWindowPos(title, nullptr, (client.right - width) / 2, label.top, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER);
  }
  void SetPicture(int button, int slot, int index) {
    if (icons_ == nullptr) return;
    iconHandles_[index] = ::ImageList_GetIcon(icons_, slot, ILD_TRANSPARENT);
    ::SendMessageA(Item(button), BM_SETIMAGE, IMAGE_ICON,
                   reinterpret_cast<LPARAM>(iconHandles_[index]));
  }

  HIMAGELIST icons_;
  bool& showWelcome_;
  HICON iconHandles_[2] = {};
};

}  // namespace

int RunWelcomeDialog(HWND owner, HIMAGELIST icons, bool& showWelcome) {
  TfrmWelcome dialog(icons, showWelcome);
  dialog.RunModal(owner);
  return dialog.result;
}

}  // namespace kvl
