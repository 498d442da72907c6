// MinGW's std::filesystem reads and writes narrow paths as UTF-8 (see conflict_copies_beside.cpp):
// on Windows a backup folder or name with bytes outside ASCII is walked only once the program runs
// under the UTF-8 code page.
#include "lifecycle/backup_copies.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>

#include "core/document_format.h"
#include "core/utf8_path.h"
#include "lifecycle/backup_rules.h"
#include "settings/path_text.h"

namespace kvl {
namespace {

namespace fs = std::filesystem;

bool SameLetter(char a, char b) {
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return lower(a) == lower(b);
}

// BackupDateText's shape: 0 a digit, - itself.
constexpr std::string_view kDateForm = "0000-00-00";

bool IsBackupDate(std::string_view text) {
  return text.size() == kDateForm.size() &&
         std::equal(text.begin(), text.end(), kDateForm.begin(),
                    [](char c, char f) { return f == '-' ? c == '-' : c >= '0' && c <= '9'; });
}

// The pattern's folders and file name, as the walk meets them; empty ones (a "\" first, or doubled)
// are dropped, as the Windows path the backup went to drops them.
std::vector<std::string_view> PatternParts(std::string_view pattern) {
  std::vector<std::string_view> parts;
  for (std::size_t at = 0; at <= pattern.size();) {
    const std::size_t end = std::min(pattern.find('\\', at), pattern.size());
    if (end > at) parts.push_back(pattern.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// The backup paths are Windows paths with "\" between folders; the native build walks them
// with "/".
fs::path NativePath(std::string path) {
#ifndef _WIN32
  std::replace(path.begin(), path.end(), '\\', '/');
#endif
  return Utf8Path(path);
}

struct Walk {
  std::string_view pattern;
  std::string_view baseName;
  std::vector<std::string_view> parts;
  std::vector<std::string> found;

  // Lists folder, depth folders below the backup folder, as relative names it.
  void List(const fs::path& folder, std::size_t depth, const std::string& relative) {
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    for (const fs::directory_iterator end; !error && entry != end; entry.increment(error)) {
      Visit(*entry, depth, relative);
    }
  }

  void Visit(const fs::directory_entry& entry, std::size_t depth, const std::string& relative) {
    std::string name;
    try {
      name = PathUtf8(entry.path().filename());
    } catch (const fs::filesystem_error&) {
      return;  // not a name of our text, so none the pattern gives
    }
    if (!MatchesBackupName(parts[depth], baseName, name)) return;
    const std::string path = relative.empty() ? name : relative + '\\' + name;
    std::error_code error;
    const fs::file_status status = entry.symlink_status(error);
    if (error) return;
    if (depth + 1 < parts.size()) {
      if (fs::is_directory(status)) List(entry.path(), depth + 1, path);
    } else if (fs::is_regular_file(status) && MatchesBackupName(pattern, baseName, path)) {
      found.push_back(PathUtf8(entry.path()));
    }
  }
};

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error;
  return fs::equivalent(Utf8Path(a), Utf8Path(b), error);
}

}  // namespace

bool MatchesBackupName(std::string_view pattern, std::string_view baseName,
                       std::string_view relativePath) {
  if (!ExpandBackupPattern(pattern, baseName, "")) return false;
  std::string_view rest = relativePath;
  std::optional<std::string_view> date;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '\\' && (i == 0 || pattern[i - 1] == '\\')) continue;
    if (c == '^') {
      c = pattern[++i];
      if (c == 'd' || c == 'D') {
        const std::string_view text = rest.substr(0, kDateForm.size());
        if (!IsBackupDate(text) || (date && *date != text)) return false;
        date = text;
        rest.remove_prefix(text.size());
        continue;
      }
      if (c == 'f' || c == 'F') {
        const std::string_view text = rest.substr(0, baseName.size());
        if (!std::equal(text.begin(), text.end(), baseName.begin(), baseName.end(), SameLetter)) {
          return false;
        }
        rest.remove_prefix(text.size());
        continue;
      }
    }
    if (rest.empty() || !SameLetter(rest.front(), c)) return false;
    rest.remove_prefix(1);
  }
  return rest.empty();
}

std::vector<std::string> FindBackupCopies(const Settings& settings,
                                          const std::string& documentPath) {
  try {
    const std::string baseName = BaseNameOfFile(PathUtf8(Utf8Path(documentPath).filename()));
    Walk walk{settings.BackFile, baseName, PatternParts(settings.BackFile), {}};
    if (!ExpandBackupPattern(settings.BackFile, baseName, "") || walk.parts.empty()) return {};
    for (const std::string* setting :
         {&settings.BackPath1, &settings.BackPath2, &settings.BackPath3}) {
      if (setting->empty()) continue;
      // The folder of a one-part name is the backup folder itself.
      walk.List(NativePath(BackupFolder(*setting, "-", settings.ProgramFolder)), 0, {});
    }
    // Two settings may name one folder; the document may lie in one under a name the pattern gives.
    std::vector<std::string> copies;
    for (const std::string& path : walk.found) {
      const auto same = [&](const std::string& other) { return SameFile(path, other); };
      if (!same(documentPath) && std::none_of(copies.begin(), copies.end(), same)) {
        copies.push_back(path);
      }
    }
    std::sort(copies.begin(), copies.end());
    return copies;
  } catch (const fs::filesystem_error&) {
    return {};  // a document path not of our text: its copies cannot be named either
  }
}

std::vector<std::string> ClassicCopiesOf(FileSystem& fs, const std::vector<std::string>& paths,
                                         const std::string& userName) {
  std::vector<std::string> classic;
  for (const std::string& path : paths) {
    std::vector<std::uint8_t> head;
    if (fs.ReadFile(path, kMaxHeaderSize, head) != 0) continue;
    if (DocumentVersionOf(head) == kDocumentVersion && DecodeUserName(head) == userName) {
      classic.push_back(path);
    }
  }
  return classic;
}

}  // namespace kvl
