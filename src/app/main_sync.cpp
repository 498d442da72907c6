// The main window's part in following other writers of its document: the timer and activation
// that let the session look at the file, its messages about merges, and keeping the selected
// item across a reload. The rules are DocumentSession's (document_session.h).
#include "app/main_window.h"
#include "core/dates.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {

void TfrmMain::FollowFile() {
  // A modal dialog (a message box, the password or item dialog) disables this window: a reload
  // under it would change the document it works on. The fill dialog picks items of the document.
  if (!::IsWindowEnabled(hwnd_) || fillDialog_ != nullptr) return;
  session_.FollowFile(Today() + 0.5);
}

// Items have no identity but their title: the selection is kept by the title it showed.
void TfrmMain::DocumentReloaded() {
  const int selected = SelectedPosition();
  const std::string title =
      selected > 0 ? nodes_[static_cast<std::size_t>(selected) - 1].title : std::string();
  DocumentReplaced();
  const TPassList& document = session_.Document();
  for (int i = 1; i <= document.ItemCount() && !title.empty(); ++i) {
    if (document.GetItem(i)->Title == title) {
      SelectPosition(i);
      return;
    }
  }
}

void TfrmMain::ShowMerged(const std::string& text) {
  win::ShowMessageText(hwnd_, text, IDS_CAPTION_HINT, MB_OK | MB_ICONINFORMATION);
}

void TfrmMain::ShowLockTimeout(const std::string& fileName) {
  win::ShowMessage(hwnd_, IDS_SYNC_LOCK_TIMEOUT, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                   fileName.c_str());
}

bool TfrmMain::AskSaveRemoved(const std::string& fileName) {
  return win::ShowMessage(hwnd_, IDS_SYNC_SAVE_REMOVED, IDS_CAPTION_QUESTION,
                          MB_YESNO | MB_ICONQUESTION, fileName.c_str()) == IDYES;
}

bool TfrmMain::AskMergeCopies(const std::string& fileName, int count) {
  return win::ShowMessage(hwnd_, IDS_SYNC_MERGE_COPIES, IDS_CAPTION_QUESTION,
                          MB_YESNO | MB_ICONQUESTION, count, fileName.c_str()) == IDYES;
}

bool TfrmMain::AskRemoveCopies(int count) {
  return win::ShowMessage(hwnd_, IDS_SYNC_REMOVE_COPIES, IDS_CAPTION_QUESTION,
                          MB_YESNO | MB_ICONQUESTION, count) == IDYES;
}

}  // namespace kvl
