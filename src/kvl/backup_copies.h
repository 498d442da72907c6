// The backup copies kvl's --backup writes (DIR/YYYY-MM-DD/NAME.kvl, the program's default backup
// name), found again: what format the document had when each was written tells whether a
// classic document was strong before, and which classic copies still give its password away.
#pragma once

#include <string>
#include <vector>

#include "core/pass_list.h"
#include "core/services.h"

namespace kvl::cli {

struct BackupCopy {
  std::string path;  // as the system names it
  std::string date;  // YYYY-MM-DD, its folder's name
  DocumentFormat format = DocumentFormat::kClassic;
};

// The readable copies of the document at documentPath under folder, oldest first. A copy whose
// header cannot be read is left out: it tells nothing of the format.
std::vector<BackupCopy> FindBackupCopies(FileSystem& files, const std::string& folder,
                                         const std::string& documentPath);

}  // namespace kvl::cli
