/*
 * Connects the platform-neutral WriteBackups to Windows. WindowsBackupUi answers each of its
 * questions with message boxes, the save-file dialog and the document's own SaveFile.
 * BackupDocument builds one with today's date text and hands over. The UI holds a reference to the
 * document, so it must not outlive the BackupDocument call that made it.
 */
#include "lifecycle/backup.h"

#include <algorithm>
#include <optional>

#include "core/dates.h"
#include "core/services.h"
#include "lifecycle/backup_rules.h"
#include "lifecycle/refusal_texts.h"
#include "settings/shared_utils.h"
#include "win/file_dialogs.h"
#include "win/string_ids.h"
#include "win/text_resources.h"

namespace kvl {
namespace {

class WindowsBackupUi final : public BackupUi {
 public:
  WindowsBackupUi(HWND mainWindow, const TPassList& document)
      : mainWindow_(mainWindow), document_(document) {}

  bool CheckFolder(const std::string& folder) override { return CheckDirPath(folder, false); }
  bool EnsureFolder(const std::string& folder) override { return EnsureDirectory(folder); }
  bool FileExists(const std::string& path) override { return SystemFileSystem().FileExists(path); }

  // Yes keeps the file and asks for another name (kRename), No writes over it, and Cancel or any
  // other answer cancels; the box is owned by the desktop, not mainWindow.
  ExistsAnswer AskFileExists(const std::string& path) override {
    switch (win::ShowMessage(::GetDesktopWindow(), IDS_BACKUP_EXISTS, IDS_CAPTION_QUESTION,
                             MB_YESNOCANCEL | MB_ICONQUESTION, path.c_str())) {
      case IDYES: return ExistsAnswer::kRename;
      case IDNO: return ExistsAnswer::kOverwrite;
      default: return ExistsAnswer::kCancel;
    }
  }

  std::optional<std::string> ChooseBackupFile(const std::string& suggested) override {
    return win::ChooseSaveFile(mainWindow_, win::LoadText(IDS_BACKUP_DIALOG_TITLE),
                               win::LoadText(IDS_FILTER_SAVE), suggested);
  }

  // Passes SaveFile's int result back unchanged for WriteBackups to judge.
  int SaveDocument(const std::string& path) override { return document_.SaveFile(path); }

  void ShowSaveFailed(const std::string& path) override {
    win::ShowMessage(mainWindow_, IDS_BACKUP_SAVE_FAILED, IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONINFORMATION, path.c_str());
  }

  void ShowTextRefused(const std::string& path) override {
    // The refused text shown is worked out from the document itself, not from path.
    win::ShowMessage(mainWindow_, IDS_BACKUP_REFUSED, IDS_CAPTION_WARNING, MB_OK | MB_ICONWARNING,
                     path.c_str(), RefusalText(RefusedTextOf(document_)).c_str());
  }

  void ShowBadPattern(const std::string& pattern) override {
    win::ShowMessage(::GetDesktopWindow(), IDS_BACKUP_BAD_PATTERN, IDS_CAPTION_WARNING,
                     MB_OK | MB_ICONWARNING, pattern.c_str());
  }

 private:
  HWND mainWindow_;
  const TPassList& document_;
};

}  // namespace

void BackupDocument(HWND mainWindow, const Settings& settings, const TPassList& document,
                    const std::string& savedPath) {
  // Today() is decoded once here, so every folder of this run gets the same date text.
  const CalendarDate today = DecodeDate(Today());
  WindowsBackupUi ui(mainWindow, document);
  WriteBackups(settings, savedPath, BackupDateText(today.Year, today.Month, today.Day), ui);
}

}  // namespace kvl
