// Backup copies of the document just saved, into the backup folders of the settings.
#pragma once

#include <windows.h>

#include <string>

#include "core/pass_list.h"
#include "settings/settings.h"

namespace kvl {

// Writes the backups of document, just saved as savedPath, with today's date. Problems are
// shown in message boxes (the failed save owned by mainWindow, which also owns the dialog for
// another backup name) and only skip the folder they happened in; a bad name pattern stops them
// all. Changes neither the document nor the settings.
void BackupDocument(HWND mainWindow, const Settings& settings, const TPassList& document,
                    const std::string& savedPath);

}  // namespace kvl
