// The backup copies Korvale wrote of a document, found again. Once a document is converted to the
// strong format, every classic copy left in the backup folders still lets whoever takes it test
// master-password guesses at the classic format's cost (next to none), so the program offers to
// remove them.
//
// A copy is found by the name pattern as it stands now: copies written under an older pattern or
// into a backup folder no longer set are not found.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"
#include "settings/settings.h"

namespace kvl {

// True when relativePath (below a backup folder, "\" between folders) is a name ExpandBackupPattern
// gives for pattern and baseName on some day: ^d and ^D stand for a date written as
// BackupDateText writes it (4, 2 and 2 digits with "-" between), the same date each time. The
// names compare ASCII-case-insensitively, as Windows compares file names, and a run of "\" counts
// as one, as it does in a Windows path. A bad pattern matches nothing.
bool MatchesBackupName(std::string_view pattern, std::string_view baseName,
                       std::string_view relativePath);

// The backup copies the settings' pattern would have written of documentPath on any day: every
// existing file it names in each backup folder (BackupFolder's rule, relative ones under the
// program folder), the document itself excepted. The walk goes only as deep as the pattern has
// folders, into folders whose names the pattern gives, and never through a symbolic link below
// the backup folder. In the order of their paths; empty when the pattern is bad. A folder that
// cannot be listed has no copies.
std::vector<std::string> FindBackupCopies(const Settings& settings,
                                          const std::string& documentPath);

// Those of paths that are classic documents of userName, the copies that can be tested
// cheaply: a strong copy, a copy of another user's document, and any other file stay.
std::vector<std::string> ClassicCopiesOf(FileSystem& fs, const std::vector<std::string>& paths,
                                         const std::string& userName);

}  // namespace kvl
