// The main window's side of password filling: the fill hotkey and its dialog; and copying the
// selected item's user name or password, which leaves the clipboard again after a while.
#include "app/main_window.h"
#include "fill/fill_dialog.h"
#include "fill/fill_ids.h"
#include "fill/win_keyboard.h"
#include "win/clipboard.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {

void TfrmMain::RegisterFillHotkey() {
  if (!settings_.AllowFill) {
    hotkeyRegistered_ = false;
    return;
  }
  hotkeyRegistered_ =
      ::RegisterHotKey(hwnd_, kFillHotkeyId, settings_.FillSys, settings_.FillMain) != FALSE;
  if (!hotkeyRegistered_) {
    win::ShowMessage(hwnd_, IDS_HOTKEY_FAILED, IDS_CAPTION_WARNING, MB_OK | MB_ICONINFORMATION);
  }
}

void TfrmMain::UnregisterFillHotkey() {
  if (hotkeyRegistered_) ::UnregisterHotKey(hwnd_, kFillHotkeyId);
  hotkeyRegistered_ = false;
}

void TfrmMain::FillHotkeyPressed(int id) {
  if (id != kFillHotkeyId || session_.NoDocument()) return;
  // One fill dialog at a time: a second press brings it back, with its target kept.
  if (fillDialog_ != nullptr) {
    HWND open = fillDialog_->Handle();
    if (::IsIconic(open)) ::ShowWindow(open, SW_RESTORE);
    ::SetForegroundWindow(open);
    return;
  }
  // The focused control is read now, while the target still has it: the dialog disables the
  // target, which takes the focus away, and the fill gives it back before typing.
  WinKeyboard keyboard;
  const FillTarget target = TakeFillTarget(keyboard);
  if (target.control == 0) {
    win::ShowMessage(::GetDesktopWindow(), IDS_FILL_NO_FOCUS, IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND);
    return;
  }
  // The dialog works on a copy (sharing the items' data): the document may change while it is
  // open, from the tray menu or by a reload of a file changed elsewhere, and what is typed must
  // be the item the dialog showed.
  TPassList items;
  items.Assign(session_.Document());
  TfrmFill dialog(settings_, items, SelectedPosition(), target);
  fillDialog_ = &dialog;
  dialog.RunModal(hwnd_);
  fillDialog_ = nullptr;
}

void TfrmMain::CopyItemText(Action action) {
  const TPassItem* item = session_.Document().GetItem(SelectedPosition());
  if (item == nullptr) return;
  const std::string& text = action == Action::CopyPass ? item->Password : item->User;
  if (!win::CopyToClipboard(hwnd_, text, win::ClipboardContent::kSecret)) {
    win::ShowMessage(hwnd_, IDS_COPY_FAILED, IDS_CAPTION_WARNING, MB_OK | MB_ICONINFORMATION);
    return;
  }
  copiedSecret_ = ::GetClipboardSequenceNumber();
  ::SetTimer(hwnd_, kClipboardTimer, kCopiedSecretMs, nullptr);
}

void TfrmMain::RemoveCopiedSecret() {
  ::KillTimer(hwnd_, kClipboardTimer);
  if (!copiedSecret_) return;
  win::EmptyClipboardIfUnchanged(hwnd_, *copiedSecret_);
  copiedSecret_.reset();
}

}  // namespace kvl
