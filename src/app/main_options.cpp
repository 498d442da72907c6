// The Options action of the main window.
#include "app/main_window.h"
#include "options/option_dialog.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

constexpr int kFillHotkeyId = 1;

}  // namespace

void TfrmMain::actOptionExecute() {
  UnregisterFillHotkey();
  // A new undo depth holds at once: the oldest snapshots beyond it go.
  ShowOptionDialog(hwnd_, settings_, [this] { session_.ApplyUndoLimit(settings_.UndoStep); });
  RegisterFillHotkey();
}

void TfrmMain::RegisterFillHotkey() {
  hotkeyRegistered_ = false;
  if (!settings_.AllowFill) return;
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

}  // namespace kvl
