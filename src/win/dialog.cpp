/*
 * Implements the shared dialog machinery. RunModal and CreateModeless record which kind of dialog
 * this is and pass the object as the creation parameter. Procedure stores that object at
 * WM_INITDIALOG and sends every later message through Dispatch to the virtual handlers. End closes
 * the dialog the way it was created. The item helpers all act on hwnd_, so they need WM_INITDIALOG
 * to have set it first.
 */
#include "win/dialog.h"

#include <exception>

#include "win/ui_text.h"

namespace kvl::win {

Dialog::~Dialog() {
  // A modal dialog's window is already destroyed when DialogBoxParamA returns, so only a modeless
  // one can still need destroying here.
  if (modeless_ && hwnd_ != nullptr) ::DestroyWindow(hwnd_);
}

INT_PTR Dialog::RunModal(HWND owner) {
  modeless_ = false;
  return ::DialogBoxParamA(Module(), MAKEINTRESOURCEA(templateId_), owner, Procedure,
                           reinterpret_cast<LPARAM>(this));
}

bool Dialog::CreateModeless(HWND owner) {
  modeless_ = true;
  return ::CreateDialogParamA(Module(), MAKEINTRESOURCEA(templateId_), owner, Procedure,
                              reinterpret_cast<LPARAM>(this)) != nullptr;
}

std::string Dialog::ItemText(int id, std::string_view shown) const {
  return ReadWindowText(Item(id), shown);
}

void Dialog::SetItemText(int id, std::string_view text) {
  WriteWindowText(Item(id), text);
}

bool Dialog::IsChecked(int id) const {
  return ::IsDlgButtonChecked(hwnd_, id) == BST_CHECKED;
}

void Dialog::SetChecked(int id, bool checked) {
  ::CheckDlgButton(hwnd_, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

void Dialog::EnableItem(int id, bool enabled) {
  ::EnableWindow(Item(id), enabled ? TRUE : FALSE);
}

void Dialog::FocusItem(int id, bool selectAll) {
  ::SendMessageA(hwnd_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(Item(id)), TRUE);
  if (selectAll) ::SendMessageA(Item(id), EM_SETSEL, 0, -1);
}

void Dialog::InsertAfterSelection(int id, std::string_view code, bool selectCode) {
  HWND edit = Item(id);
  char kind[16] = {};
  // A combo box keeps its text in a child Edit control, so the edit messages below go to that
  // child instead.
  if (::GetClassNameA(edit, kind, sizeof kind) > 0 && ::lstrcmpiA(kind, "ComboBox") == 0) {
    edit = ::FindWindowExA(edit, nullptr, "Edit", nullptr);
  }
  // EM_GETSEL fills start and end, and the code goes in at end so the old selection stays in front
  // of it. Example: with 3..7 selected and code "ab", the code goes in at 7, and the selection
  // ends as 7..9, or as a caret at 9.
  DWORD start = 0;
  DWORD end = 0;
  ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  ::SendMessageA(edit, EM_SETSEL, end, end);
  ::SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(std::string(code).c_str()));
  // Focusing through WM_NEXTDLGCTL may select the box's whole text, so the final selection is set
  // after it.
  FocusItem(id);
  const DWORD after = end + static_cast<DWORD>(code.size());
  ::SendMessageA(edit, EM_SETSEL, selectCode ? end : after, after);
}

void Dialog::End(INT_PTR result) {
  // Nothing to close before WM_INITDIALOG has set hwnd_, or after a modeless dialog's WM_NCDESTROY
  // has cleared it.
  if (hwnd_ == nullptr) return;
  if (modeless_) {
    ::DestroyWindow(hwnd_);
  } else {
    ::EndDialog(hwnd_, result);
  }
}

void Dialog::CenterOnScreen() {
  RECT r{};
  ::GetWindowRect(hwnd_, &r);
  const int width = r.right - r.left;
  const int height = r.bottom - r.top;
  ::SetWindowPos(hwnd_, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                 (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK Dialog::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Dialog* self = nullptr;
  // Messages that arrive before WM_INITDIALOG find no pointer in DWLP_USER and get FALSE, meaning
  // default handling.
  if (message == WM_INITDIALOG) {
    self = reinterpret_cast<Dialog*>(lParam);
    self->hwnd_ = hwnd;
    ::SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
  } else {
    self = reinterpret_cast<Dialog*>(::GetWindowLongPtrA(hwnd, DWLP_USER));
  }
  if (self == nullptr) return FALSE;
  try {
    return self->Dispatch(message, wParam, lParam);
  } catch (const std::exception& e) {
    ::MessageBoxA(hwnd, UiText(e.what()).c_str(), "Korvale", MB_OK | MB_ICONERROR);
  } catch (...) {
    ::MessageBoxA(hwnd, "Unexpected error.", "Korvale", MB_OK | MB_ICONERROR);
  }
  // Reached only after an exception. The dialog is cancelled so that the error cannot unwind
  // through the system's dialog code.
  self->End(IDCANCEL);
  return TRUE;
}

INT_PTR Dialog::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // A false return from OnInit tells the dialog manager not to set the default focus itself.
    case WM_INITDIALOG: return OnInit() ? TRUE : FALSE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      const int code = HIWORD(wParam);
      if (OnCommand(id, code, reinterpret_cast<HWND>(lParam))) return TRUE;
      if (id == IDOK && code == BN_CLICKED) {
        OnOK();
        return TRUE;
      }
      // IDCANCEL is taken whatever its notification code, unlike IDOK, which needs a button click.
      if (id == IDCANCEL) {
        OnCancel();
        return TRUE;
      }
      return FALSE;
    }
    case WM_NCDESTROY:
      if (modeless_) {
        // Clearing hwnd_ keeps End and the destructor from touching the destroyed window.
        hwnd_ = nullptr;
        OnDestroyed();
      }
      return FALSE;
    default: {
      bool handled = false;
      const INT_PTR result = OnMessage(message, wParam, lParam, handled);
      if (!handled) return FALSE;
      // These few messages take their result straight from the dialog procedure.
      if ((message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
          message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
          message == WM_QUERYDRAGICON) {
        return result;
      }
      ::SetWindowLongPtrA(hwnd_, DWLP_MSGRESULT, result);
      return TRUE;
    }
  }
}

}  // namespace kvl::win
