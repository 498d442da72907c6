// Backup copies of the document after a save: the name pattern, the folder of each backup
// setting, and the walk over the three folders. The Windows side answers through BackupUi.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"

namespace kvl {

// The date as the pattern writes it: 2005-03-07.
std::string BackupDateText(int year, int month, int day);

// The backup name of pattern: ^d and ^D give dateText, ^f and ^F give baseName, ^^ gives ^.
// nullopt when a ^ is followed by anything else or stands last.
std::optional<std::string> ExpandBackupPattern(std::string_view pattern, std::string_view baseName,
                                               std::string_view dateText);

// True for a folder that does not hang off the program folder: X:... or \\server\share...
bool IsAbsoluteBackupFolder(std::string_view folder);

// The folder that receives backupName for one backup folder setting (not empty). A setting
// without a closing "\" gets one; a relative folder is taken under programFolder.
std::string BackupFolder(std::string_view setting, std::string_view backupName,
                         std::string_view programFolder);

// folder\name, without doubling a closing "\" of the folder.
std::string BackupTarget(std::string_view folder, std::string_view backupName);

enum class ExistsAnswer { kRename, kOverwrite, kCancel };

// What the backup walk needs from the system and the user.
class BackupUi {
 public:
  virtual ~BackupUi() = default;
  // The folder check and folder creation; each shows its own message when it fails.
  virtual bool CheckFolder(const std::string& folder) = 0;
  virtual bool EnsureFolder(const std::string& folder) = 0;
  virtual bool FileExists(const std::string& path) = 0;
  // The question of the "ask me" policy about an existing backup file.
  virtual ExistsAnswer AskFileExists(const std::string& path) = 0;
  // The save dialog for another backup name, offering suggested; nullopt on Cancel.
  virtual std::optional<std::string> ChooseBackupFile(const std::string& suggested) = 0;
  // Writes the current document to path: 0 or an error code.
  virtual int SaveDocument(const std::string& path) = 0;
  virtual void ShowSaveFailed(const std::string& path) = 0;
  // The save to path refused a text the document's format cannot store (TextRejectedError).
  virtual void ShowTextRefused(const std::string& path) = 0;
  virtual void ShowBadPattern(const std::string& pattern) = 0;
};

// Writes the backups of the document just saved as savedPath into each backup folder of
// settings, dateText being today's date as BackupDateText writes it. A bad pattern stops every
// backup, and so does a text the document's format cannot store, which every folder would meet
// (told once, with no question: backups never change the document's format); any other problem
// skips only the folder it happened in.
void WriteBackups(const Settings& settings, const std::string& savedPath,
                  const std::string& dateText, BackupUi& ui);

}  // namespace kvl
