// Dict.dll's settings dialog: the minimum length and the word lists, kept in the registry.
#pragma once

#include <windows.h>

#include "plugins/dict/dict_settings.h"
#include "settings/key_store.h"
#include "win/dialog.h"
#include "win/number_box.h"

namespace kvl::dict {

class TfrmDictSettings final : public win::Dialog {
 public:
  TfrmDictSettings(HINSTANCE module, KeyStore& store);

 private:
  bool OnInit() override;
  void OnOK() override;
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

  KeyStore& store_;
  win::TUpDownEdit udMinLength_;
};

// Shows the dialog over parent; true when the user accepted and the settings were stored.
bool ShowDictSettings(HINSTANCE module, HWND parent, KeyStore& store);

}  // namespace kvl::dict
