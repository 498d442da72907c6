/*
 * Runs the skin picker dialog over the Settings object it is given. The list box mirrors the
 * SkinChoice entries; each new selection writes settings.SkinName and calls the host to re-skin
 * the main window, and the info box follows the applied entry. The two check boxes write the
 * random-skin settings directly. Close, Enter and Escape end the dialog and have the host store
 * the settings; the title bar's close box ends it without storing.
 */
#include "skins/skin_picker.h"

#include <string>

#include "settings/shared_utils.h"
#include "skins/skin_choice.h"
#include "skins/skin_folders.h"
#include "skins/skin_picker_ids.h"
#include "win/dialog.h"
#include "win/link_label.h"
#include "win/text_resources.h"
#include "win/ui_text.h"

namespace kvl::skins {
namespace {

class TfrmSkin final : public win::Dialog {
 public:
  TfrmSkin(Settings& settings, const SkinPickerHost& host)
      : Dialog(IDD_SKIN),
        settings_(settings),
        host_(host),
        choice_(ListSkins(settings.SkinsFolder), settings.SkinName) {}

 protected:
  // FormCreate
  bool OnInit() override {
    CenterOnScreen();
    SetChecked(IDC_SKIN_RANDOM, settings_.RandomSkin);
    SetChecked(IDC_SKIN_BASE, settings_.RandomBase);
    // The base-skin box is enabled only while the random box is checked; chkRandomClick keeps the
    // two in step.
    EnableItem(IDC_SKIN_BASE, settings_.RandomSkin);

    HWND list = Item(IDC_SKIN_LIST);
    ::SendMessageA(
        list, LB_ADDSTRING, 0,
        reinterpret_cast<LPARAM>(win::UiText(win::LoadText(IDS_SKIN_BASE_ENTRY)).c_str()));
    for (const std::string& name : choice_.Skins()) {
      ::SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(win::UiText(name).c_str()));
    }
    ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(choice_.Remembered()), 0);
    ShowInfo();

    const std::string address = MoreSkinsAddress(settings_);
    SetItemText(IDC_SKIN_MORE, address);
    btnMoreSkin_.Attach(Item(IDC_SKIN_MORE), address, win::LoadText(IDS_SKIN_MORE_HINT));
    return true;
  }

  bool OnCommand(int id, int code, HWND) override {
    switch (id) {
      case IDC_SKIN_LIST:
        if (code == LBN_SELCHANGE) lstSkinsClick();
        // Other list notifications are reported as unhandled.
        return code == LBN_SELCHANGE;
      case IDC_SKIN_RANDOM:
        if (code == BN_CLICKED) chkRandomClick();
        return true;
      case IDC_SKIN_BASE:
        if (code == BN_CLICKED) settings_.RandomBase = IsChecked(IDC_SKIN_BASE);  // chkBaseClick
        return true;
      case IDC_SKIN_CLOSE: btnCloseClick(); return true;
      default: return false;
    }
  }
  // Enter and Escape are the Close button too.
  void OnOK() override { btnCloseClick(); }
  void OnCancel() override { btnCloseClick(); }
  INT_PTR OnMessage(UINT message, WPARAM, LPARAM, bool& handled) override {
    if (message == WM_CLOSE) {  // the title bar's close box leaves the settings unsaved
      handled = true;
      End(IDCANCEL);
    }
    return 0;
  }

 private:
  void lstSkinsClick() {
    const int index = static_cast<int>(::SendMessageA(Item(IDC_SKIN_LIST), LB_GETCURSEL, 0, 0));
    // Choose writes settings_.SkinName first, so ShowInfo reads the new skin's info.txt and
    // ApplySkin loads the new name. Reselecting the applied entry does nothing.
    if (!choice_.Choose(index, settings_.SkinName)) return;
    ShowInfo();
    host_.ApplySkin();
  }

  void chkRandomClick() {
    settings_.RandomSkin = IsChecked(IDC_SKIN_RANDOM);
    EnableItem(IDC_SKIN_BASE, settings_.RandomSkin);
  }

  void btnCloseClick() {
    End(IDOK);
    host_.SaveSettings();
  }

  void ShowInfo() {
    const int remembered = choice_.Remembered();
    const SkinInfo info = InfoFor(
        remembered,
        remembered == 0 ? std::nullopt : ReadSkinInfo(settings_.SkinsFolder, settings_.SkinName));
    switch (info.Kind) {
      case InfoKind::BaseSkin: SetItemText(IDC_SKIN_INFO, win::LoadText(IDS_SKIN_BASE_INFO)); break;
      case InfoKind::NoInfo: SetItemText(IDC_SKIN_INFO, win::LoadText(IDS_SKIN_NO_INFO)); break;
      case InfoKind::FolderText: SetItemText(IDC_SKIN_INFO, info.Text); break;
    }
  }

  Settings& settings_;
  const SkinPickerHost& host_;
  SkinChoice choice_;
  win::LinkLabel btnMoreSkin_;
};

}  // namespace

std::string MoreSkinsAddress(const Settings& settings) {
  // The settings' MakerSite with a fixed page path appended.
  return settings.MakerSite + "/redirect/kvlskin.htm";
}

void ShowSkinPicker(HWND owner, Settings& settings, const SkinPickerHost& host) {
  TfrmSkin dialog(settings, host);
  dialog.RunModal(owner);
}

}  // namespace kvl::skins
