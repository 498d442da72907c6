// The main window's part in guarding a document's protection: a strong document that comes back
// classic, a classic one just made strong, a classic one holding a text its code page lacks, and
// the document node's word on weak costs. The rules are DocumentSession's (document_session.h).
#include <algorithm>
#include <optional>

#include "app/converted_dialog.h"
#include "app/main_window.h"
#include "core/burn.h"
#include "core/cost_fit.h"
#include "lifecycle/backup_copies.h"
#include "lifecycle/refusal_texts.h"
#include "lifecycle/user_dialogs.h"
#include "win/string_ids.h"
#include "win/text_resources.h"
#include "win/ui_text.h"

namespace kvl {

namespace {

// What a path function gives, in a buffer of the size it asks for; nullopt when it fails.
template <typename Call>
std::optional<std::string> AskedPath(const Call& call) {
  std::string buffer;
  DWORD size = call(nullptr, 0);
  while (size > buffer.size()) {
    buffer.assign(size, '\0');
    size = call(buffer.data(), static_cast<DWORD>(buffer.size()));
  }
  if (size == 0) return std::nullopt;
  buffer.resize(size);
  return buffer;
}

}  // namespace

std::string FullLongPath(const std::string& path) {
  // Sized as the system asks: a path in UTF-8 takes up to three bytes a character.
  const win::UiText given(path);
  const std::optional<std::string> full = AskedPath([&](char* buffer, DWORD size) {
    return ::GetFullPathNameA(given.c_str(), size, buffer, nullptr);
  });
  if (!full) return path;
  const std::optional<std::string> longer = AskedPath(
      [&](char* buffer, DWORD size) { return ::GetLongPathNameA(full->c_str(), buffer, size); });
  // A file not there (yet) has no long name to look up: its full name is as far as it goes.
  return win::FromUi(longer ? *longer : *full);
}

bool TfrmMain::AskOpenDowngraded(const std::string& fileName) {
  return win::ShowMessage(hwnd_, IDS_OPEN_DOWNGRADED, IDS_CAPTION_WARNING,
                          MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, fileName.c_str()) == IDYES;
}

SaveAnswer TfrmMain::AskSaveDowngraded(const std::string& fileName) {
  switch (win::ShowMessage(hwnd_, IDS_SAVE_DOWNGRADED, IDS_CAPTION_QUESTION,
                           MB_YESNOCANCEL | MB_ICONWARNING, fileName.c_str())) {
    case IDYES: return SaveAnswer::kYes;
    case IDNO: return SaveAnswer::kNo;
    default: return SaveAnswer::kCancel;
  }
}

bool TfrmMain::AskSaveStrong(const RefusedText& text) {
  return win::ShowMessage(hwnd_, IDS_SAVE_STRONG_INSTEAD, IDS_CAPTION_QUESTION,
                          MB_YESNO | MB_ICONQUESTION, RefusalText(text).c_str()) == IDYES;
}

void TfrmMain::ShowTextRefused(const RefusedText& text) {
  win::ShowMessage(hwnd_, IDS_SAVE_REFUSED, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                   RefusalText(text).c_str());
}

void TfrmMain::DocumentConverted(const std::string& classicFile, const std::string& fileName) {
  // Backups carry the document's name: those of the classic file's name and of the new one.
  std::vector<std::string> found = FindBackupCopies(settings_, classicFile);
  if (fileName != classicFile) {
    for (std::string& other : FindBackupCopies(settings_, fileName)) {
      if (std::find(found.begin(), found.end(), other) == found.end()) {
        found.push_back(std::move(other));
      }
    }
  }
  const std::vector<std::string> backups =
      ClassicCopiesOf(fs_, found, session_.Document().UserName);
  ConvertedChoice choice;
  if (!ShowConvertedDialog(hwnd_, static_cast<int>(backups.size()), choice)) return;
  if (choice.RemoveBackups) {
    std::string failed;
    for (const std::string& backup : backups) {
      if (fs_.Remove(backup) != 0) failed += backup + "\n";
    }
    if (!failed.empty()) {
      win::ShowMessage(hwnd_, IDS_CONV_REMOVE_FAILED, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                       failed.c_str());
    }
  }
  if (!choice.ChangePassword) return;
  // The dialog asks for the present password first, as everywhere else.
  std::string password = session_.Document().MasterPassword;
  if (!ShowPassDialog(hwnd_, password)) {
    Burn(password);
    return;
  }
  BeginChange();
  AssignSecret(session_.Document().MasterPassword, password);
  Burn(password);
  // The strong file is what an attacker holding an old copy would open next: it takes the new
  // password at once.
  session_.Save();
}

}  // namespace kvl
