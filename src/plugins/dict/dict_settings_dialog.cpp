/*
 * Runs the settings dialog, which fills an up-down length box and three check boxes from the
 * stored settings and, on OK, writes all four back, closing only when the store succeeds. The
 * up-down box gets its notifications through OnMessage, and ShowDictSettings registers the up-down
 * control class before running the dialog modally.
 */
#include "plugins/dict/dict_settings_dialog.h"

#include <commctrl.h>

#include "plugins/dict/dict_ids.h"

namespace kvl::dict {

TfrmDictSettings::TfrmDictSettings(HINSTANCE module, KeyStore& store)
    : Dialog(IDD_DICT_SETTINGS, module), store_(store) {}

bool TfrmDictSettings::OnInit() {
  const DictSettings s = LoadDictSettings(store_);
  udMinLength_.Attach(Item(IDC_DICT_MIN_LENGTH), kMinLengthLowest, kMinLengthHighest, s.MinLength);
  SetChecked(IDC_DICT_PASSWORDS, s.UsePasswords);
  SetChecked(IDC_DICT_WORDS, s.UseWords);
  SetChecked(IDC_DICT_NAMES, s.UseNames);
  return true;
}

void TfrmDictSettings::OnOK() {
  DictSettings s;
  s.MinLength = udMinLength_.Position();
  s.UsePasswords = IsChecked(IDC_DICT_PASSWORDS);
  s.UseWords = IsChecked(IDC_DICT_WORDS);
  s.UseNames = IsChecked(IDC_DICT_NAMES);
  if (!SaveDictSettings(store_, s)) {
    // The dialog stays open, so the choice is not lost.
    ::MessageBoxA(Handle(), "The settings could not be stored in the registry.", "Warning",
                  MB_OK | MB_ICONINFORMATION);
    return;
  }
  End(IDOK);
}

INT_PTR TfrmDictSettings::OnMessage(UINT message, WPARAM, LPARAM lParam, bool& handled) {
  LRESULT result = 0;
  if (message == WM_NOTIFY &&
      udMinLength_.HandleNotify(*reinterpret_cast<NMHDR*>(lParam), result)) {
    handled = true;
    return result;
  }
  return 0;
}

bool ShowDictSettings(HINSTANCE module, HWND parent, KeyStore& store) {
  // The up-down class must be registered before the dialog creates its controls.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS};
  ::InitCommonControlsEx(&controls);
  TfrmDictSettings dialog(module, store);
  return dialog.RunModal(parent) == IDOK;
}

}  // namespace kvl::dict
