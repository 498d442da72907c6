// TfrmConverted: shown after a classic document was saved with strong protection. It recommends
// a new master password and offers to remove the classic backups Korvale made of the document.
#pragma once

#include <windows.h>

namespace kvl {

struct ConvertedChoice {
  bool ChangePassword = true;
  bool RemoveBackups = true;
};

// backupCount classic backups were found (0: the box is off and cannot be ticked). False on
// Cancel.
bool ShowConvertedDialog(HWND owner, int backupCount, ConvertedChoice& choice);

}  // namespace kvl
