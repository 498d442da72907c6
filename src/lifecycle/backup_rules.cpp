#include "lifecycle/backup_rules.h"

#include <cstdio>

#include "core/services.h"
#include "settings/path_text.h"

namespace kvl {

std::string BackupDateText(int year, int month, int day) {
  char text[32] = {};
  std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", year, month, day);
  return text;
}

std::optional<std::string> ExpandBackupPattern(std::string_view pattern, std::string_view baseName,
                                               std::string_view dateText) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '^') {
      name += pattern[i];
      continue;
    }
    if (++i == pattern.size()) return std::nullopt;
    switch (pattern[i]) {
      case 'd':
      case 'D': name += dateText; break;
      case 'f':
      case 'F': name += baseName; break;
      case '^': name += '^'; break;
      default: return std::nullopt;
    }
  }
  return name;
}

bool IsAbsoluteBackupFolder(std::string_view folder) {
  return (folder.size() >= 2 && folder[1] == ':') || folder.substr(0, 2) == "\\\\";
}

std::string BackupFolder(std::string_view setting, std::string_view backupName,
                         std::string_view programFolder) {
  std::string joined(setting);
  if (joined.back() != '\\') joined += '\\';
  joined += backupName;
  std::string folder = PathOfFile(joined);
  if (!IsAbsoluteBackupFolder(folder)) folder = std::string(programFolder) + '\\' + folder;
  return folder;
}

std::string BackupTarget(std::string_view folder, std::string_view backupName) {
  std::string target(folder);
  if (target.empty() || target.back() != '\\') target += '\\';
  return target + NameOfFile(backupName);
}

namespace {

// The file the backup goes to when target exists, or nullopt to skip this folder.
std::optional<std::string> ResolveExisting(int policy, const std::string& target, BackupUi& ui) {
  if (policy == 1) return target;
  if (policy == 2) {
    switch (ui.AskFileExists(target)) {
      case ExistsAnswer::kCancel: return std::nullopt;
      case ExistsAnswer::kOverwrite: return target;
      case ExistsAnswer::kRename: break;
    }
  }
  return ui.ChooseBackupFile(target);
}

}  // namespace

void WriteBackups(const Settings& settings, const std::string& savedPath,
                  const std::string& dateText, BackupUi& ui) {
  const std::optional<std::string> name =
      ExpandBackupPattern(settings.BackFile, BaseNameOfFile(savedPath), dateText);
  if (!name) {
    ui.ShowBadPattern(settings.BackFile);
    return;
  }
  for (const std::string* setting :
       {&settings.BackPath1, &settings.BackPath2, &settings.BackPath3}) {
    if (setting->empty()) continue;
    const std::string folder = BackupFolder(*setting, *name, settings.ProgramFolder);
    if (!ui.CheckFolder(folder) || !ui.EnsureFolder(folder)) continue;
    std::optional<std::string> target = BackupTarget(folder, *name);
    if (ui.FileExists(*target)) target = ResolveExisting(settings.FileExists, *target, ui);
    if (!target) continue;
    const int rc = ui.SaveDocument(*target);
    if (rc == TextRejectedError()) {
      ui.ShowTextRefused(*target);
      return;
    }
    if (rc != 0) ui.ShowSaveFailed(*target);
  }
}

}  // namespace kvl
