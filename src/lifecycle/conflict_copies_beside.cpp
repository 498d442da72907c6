// The folder listing behind ConflictCopiesBeside, kept apart so that the name rule itself stays
// free of the file system. MinGW's std::filesystem reads and writes narrow paths as UTF-8
// (measured under Wine 8: a Windows-1252 name listed as UTF-8, and a Windows-1252 path not
// found), so on Windows a path with bytes outside ASCII finds its copies only once the program
// runs under the UTF-8 code page.
#include <filesystem>
#include <system_error>

#include "core/utf8_path.h"
#include "lifecycle/conflict_copies.h"

namespace kvl {

std::vector<std::string> ConflictCopiesBeside(const std::string& documentPath) {
  namespace fs = std::filesystem;
  // The library throws for a path it cannot convert to our text: such a document has no copies
  // to show, and such a name in its folder is none of them.
  try {
    const fs::path document = Utf8Path(documentPath);
    const fs::path folder = document.parent_path();
    std::error_code error;
    fs::directory_iterator entry(folder.empty() ? fs::path(".") : folder, error);
    if (error) return {};
    std::vector<std::string> names;
    for (const fs::directory_iterator end; entry != end;) {
      std::error_code typeError;
      if (entry->is_regular_file(typeError)) {
        try {
          names.push_back(PathUtf8(entry->path().filename()));
        } catch (const fs::filesystem_error&) {
        }
      }
      entry.increment(error);
      if (error) return {};
    }
    std::vector<std::string> paths;
    for (const std::string& name : FindConflictCopies(PathUtf8(document.filename()), names)) {
      paths.push_back(PathUtf8(folder / Utf8Path(name)));
    }
    return paths;
  } catch (const fs::filesystem_error&) {
    return {};
  }
}

}  // namespace kvl
