/*
 * Finds the backup copies of a document: each subfolder of folder with a YYYY-MM-DD name is
 * checked for the copy the default backup name pattern gives for that date, and the copy is kept
 * only if it exists and its header reads. The result, sorted by date, gives each copy's path and
 * format.
 */
#include "kvl/backup_copies.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "core/document_format.h"
#include "core/utf8_path.h"
#include "kvl/header_info.h"
#include "lifecycle/backup_rules.h"
#include "settings/path_text.h"

namespace kvl::cli {
namespace {

// YYYY-MM-DD, as BackupDateText writes it.
bool IsDateName(const std::string& name) {
  // Length and dash positions are checked first, so the digit loop never indexes past a short
  // name.
  if (name.size() != 10 || name[4] != '-' || name[7] != '-') return false;
  for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) return false;
  }
  return true;
}

}  // namespace

std::vector<BackupCopy> FindBackupCopies(FileSystem& files, const std::string& folder,
                                         const std::string& documentPath) {
  namespace fs = std::filesystem;
  std::string base = documentPath;
  // Forward slashes become backslashes before the base name is taken.
  std::replace(base.begin(), base.end(), '/', '\\');
  base = BaseNameOfFile(base);
  std::vector<BackupCopy> copies;
  // The library throws for a name it cannot convert: such a folder holds no copy kvl wrote.
  try {
    std::error_code error;
    // An empty folder means the current directory; failing to open it yields no copies.
    fs::directory_iterator entry(folder.empty() ? fs::path(".") : Utf8Path(folder), error);
    if (error) return {};
    // An error while stepping ends the scan but keeps the copies already found.
    for (const fs::directory_iterator end; entry != end; entry.increment(error)) {
      if (error) break;
      const std::string date = PathUtf8(entry->path().filename());
      std::error_code typeError;
      // A failed type check counts as not a folder; typeError is not reported.
      if (!IsDateName(date) || !entry->is_directory(typeError)) continue;
      const std::optional<std::string> name = ExpandBackupPattern(Settings{}.BackFile, base, date);
      // A pattern that cannot be expanded discards every copy, not just this one.
      if (!name) return {};
      std::string path = PathUtf8(Utf8Path(folder) / Utf8Path(*name));
      // The pattern writes Windows' separator; the system's own goes into the path shown.
      std::replace(path.begin(), path.end(), '\\',
                   static_cast<char>(fs::path::preferred_separator));
      std::vector<std::uint8_t> head;
      HeaderSummary summary;
      if (!files.FileExists(path) || files.ReadFile(path, kMaxHeaderSize, head) != 0 ||
          ReadHeaderSummary(head, summary) != kOpenOk) {
        continue;
      }
      copies.push_back({path, date, summary.format});
    }
  } catch (const fs::filesystem_error&) {
    return {};
  }
  // YYYY-MM-DD text sorts in date order; std::sort leaves equal dates in unspecified order.
  std::sort(copies.begin(), copies.end(),
            [](const BackupCopy& a, const BackupCopy& b) { return a.date < b.date; });
  return copies;
}

}  // namespace kvl::cli
