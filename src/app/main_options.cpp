// The Options action of the main window.
#include "app/main_window.h"
#include "options/option_dialog.h"

namespace kvl {

void TfrmMain::actOptionExecute() {
  UnregisterFillHotkey();
  // A new undo depth holds at once: the oldest snapshots beyond it go.
  ShowOptionDialog(hwnd_, settings_, *plugins_,
                   [this] { session_.ApplyUndoLimit(settings_.UndoStep); });
  RegisterFillHotkey();
}

}  // namespace kvl
