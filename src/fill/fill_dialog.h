// TfrmFill: the dialog the fill hotkey opens over another program's window. The user picks an
// item and a fill style; "&Fill it" gives that window back and types the expanded style into it.
#pragma once

#include <windows.h>

#include "core/pass_list.h"
#include "fill/send_text.h"
#include "settings/settings.h"
#include "win/dialog.h"
#include "win/handles.h"

namespace kvl {

class TfrmFill final : public win::Dialog {
 public:
  // preselected: the item selected in the main window (1 to n); 0 or below selects nothing.
  // target: the window that was in front when the hotkey was pressed, and its focused control.
  TfrmFill(Settings& settings, const TPassList& document, int preselected,
           const FillTarget& target);
  // The target is given back (enabled) on every way out, an unexpected one included.
  ~TfrmFill() override;

 protected:
  bool OnInit() override;
  bool OnCommand(int id, int code, HWND control) override;
  void OnOK() override;      // btnOKClick
  void OnCancel() override;  // btnCancelClick and the close box
  INT_PTR OnMessage(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  void FormShow();
  void btnMenuClick();
  void InsertMacro(const char* code);
  void ShowStyleError();
  // Enables the target window again and brings it to the front.
  void GiveBackTarget();

  Settings& settings_;
  const TPassList& document_;
  int preselected_;
  FillTarget fillTarget_;
  HWND target_;
  bool targetDisabled_ = false;
  win::UniqueMenu menu_;
};

}  // namespace kvl
