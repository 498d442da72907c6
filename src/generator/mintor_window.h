// Mintor's main window (TfrmMain): the options, Generate, Copy, About and Close. Modeless; the
// program's message loop runs until it is destroyed.
#pragma once

#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "generator/mintor_rules.h"
#include "settings/key_store.h"
#include "win/dialog.h"
#include "win/number_box.h"

namespace kvl::generator {

class TfrmMain final : public win::Dialog {
 public:
  // store holds the options (the current user's registry); args are the start arguments.
  TfrmMain(KeyStore& store, std::vector<std::string> args);

  // FormCreate and FormShow: builds the window and shows it; false when it could not be made.
  bool Create();

 protected:
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnOK() override { btnGenerateClick(); }
  void OnCancel() override { FormClose(); }
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  void OnDestroyed() override { ::PostQuitMessage(0); }

 private:
  MintorBoxes Boxes();
  std::array<bool, kClassCount> ClassSwitches() const;
  void ClassClick(int cls);
  void LengthModeClick();
  void btnGenerateClick();
  void btnCopyClick();
  void btnAboutClick();
  void FormClose();

  KeyStore& store_;
  std::vector<std::string> args_;
  HWND caller_ = nullptr;
  std::array<win::TUpDownEdit, kClassCount> edtClassMin_;  // edtMin1 to edtMin4
  std::array<win::TUpDownEdit, kClassCount> edtClassMax_;  // edtMax1 to edtMax4
  win::TUpDownEdit edtLength_;
  win::TUpDownEdit edtMin_;
  win::TUpDownEdit edtMax_;
};

}  // namespace kvl::generator
