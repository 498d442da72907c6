// A dialog built from a resource template, with one window procedure for every dialog: `this`
// is kept from WM_INITDIALOG on, messages reach typed handlers, and no exception crosses into
// Windows (one is reported and the dialog is cancelled).
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace kvl::win {

class Dialog {
 public:
  explicit Dialog(int templateId) : templateId_(templateId) {}
  // A template from another module's resources (a plug-in DLL's own dialogs).
  Dialog(int templateId, HINSTANCE module) : templateId_(templateId), module_(module) {}
  virtual ~Dialog();
  Dialog(const Dialog&) = delete;
  Dialog& operator=(const Dialog&) = delete;

  // Shows the dialog modally; the result is what End was given (IDOK, IDCANCEL, ...), or -1
  // when the dialog could not be made.
  INT_PTR RunModal(HWND owner);

  // Creates the dialog as a modeless window (a program's main window); false on failure.
  // The caller's message loop passes messages through IsDialogMessage.
  bool CreateModeless(HWND owner);

  HWND Handle() const { return hwnd_; }
  HWND Item(int id) const { return ::GetDlgItem(hwnd_, id); }

  // The control's text; shown: the text the dialog put there (see ReadWindowText).
  std::string ItemText(int id, std::string_view shown = {}) const;
  void SetItemText(int id, std::string_view text);
  bool IsChecked(int id) const;
  void SetChecked(int id, bool checked);
  void EnableItem(int id, bool enabled);
  void FocusItem(int id, bool selectAll = false);
  // Puts an ASCII code right after the selection of an edit box or a combo box's edit field (the
  // selection stays) and focuses the box; the selection then covers the code, or is a caret after
  // it. The box places the code itself: its positions count characters in its own unit, not bytes
  // of UTF-8, and an ASCII code is as many characters in any unit as it has bytes.
  void InsertAfterSelection(int id, std::string_view code, bool selectCode);

  // Closes a modal dialog with result, or destroys a modeless one.
  void End(INT_PTR result);

  void CenterOnScreen();

 protected:
  // WM_INITDIALOG; return false when the focus was set by the handler.
  virtual bool OnInit() { return true; }
  // WM_COMMAND from a control or a menu; true when handled.
  virtual bool OnCommand(int /*id*/, int /*code*/, HWND /*control*/) { return false; }
  // The default button (IDOK) and Esc or the close box (IDCANCEL).
  virtual void OnOK() { End(IDOK); }
  virtual void OnCancel() { End(IDCANCEL); }
  // Any other message; set handled and give the result to take it over.
  virtual INT_PTR OnMessage(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/,
                            bool& /*handled*/) {
    return 0;
  }
  // A modeless dialog was destroyed.
  virtual void OnDestroyed() {}

 private:
  HINSTANCE Module() const { return module_ != nullptr ? module_ : ::GetModuleHandleA(nullptr); }
  static INT_PTR CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Dispatch(UINT message, WPARAM wParam, LPARAM lParam);

  int templateId_;
  HINSTANCE module_ = nullptr;  // null: the program's own resources
  HWND hwnd_ = nullptr;
  bool modeless_ = false;
};

}  // namespace kvl::win
