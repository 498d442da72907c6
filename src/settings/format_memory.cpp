/*
 * Keeps the strong-document list as numbered texts in one store key. Both methods normalise the
 * path and read the list with gaps skipped. Remember then drops any matching entry, puts a strong
 * path first, trims the list to kStrongFilesMax and writes it back as values 1 to n, deleting
 * numbered values left over.
 */
#include "settings/format_memory.h"

#include <algorithm>
#include <vector>

namespace kvl {
namespace {

bool SamePath(const std::string& a, const std::string& b) {
  // Only ASCII letters fold, so bytes of other characters must match exactly, and paths of
  // different lengths never match.
  const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&](char x, char y) { return fold(x) == fold(y); });
}

std::vector<std::string> ReadList(StoreKey& key) {
  std::vector<std::string> paths;
  for (int i = 1; i <= kStrongFilesMax; ++i) {
    // A gap (a value removed by hand, say) ends nothing: the rest still counts.
    if (auto v = key.ReadText(std::to_string(i)); v && !v->empty()) paths.push_back(*v);
  }
  return paths;
}

}  // namespace

bool StoredFormatMemory::WasStrong(const std::string& given) {
  const std::string path = Normal(given);
  std::unique_ptr<StoreKey> key = store_.OpenKey(kStrongFilesKey, false);
  if (!key || path.empty()) return false;
  const std::vector<std::string> paths = ReadList(*key);
  return std::any_of(paths.begin(), paths.end(),
                     [&](const std::string& p) { return SamePath(p, path); });
}

void StoredFormatMemory::Remember(const std::string& given, bool strong) {
  const std::string path = Normal(given);
  if (path.empty()) return;
  // The key is created only for a strong path, so forgetting a classic file when no list exists
  // changes nothing.
  std::unique_ptr<StoreKey> key = store_.OpenKey(kStrongFilesKey, strong);
  if (!key) return;
  std::vector<std::string> paths = ReadList(*key);
  std::erase_if(paths, [&](const std::string& p) { return SamePath(p, path); });
  if (strong) paths.insert(paths.begin(), path);
  if (paths.size() > static_cast<std::size_t>(kStrongFilesMax)) paths.resize(kStrongFilesMax);
  // Rewriting compacts the list: stored 1, 3 and 4 come back as 1 to 3, and value 4 is deleted.
  for (int i = 1; i <= kStrongFilesMax; ++i) {
    const std::string name = std::to_string(i);
    if (static_cast<std::size_t>(i) <= paths.size()) {
      key->WriteText(name, paths[i - 1]);
    } else if (key->HasValue(name)) {
      key->DeleteValue(name);
    }
  }
}

}  // namespace kvl
