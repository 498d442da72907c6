/*
 * Keeps keys in a map from lower-cased path to a NameLess-ordered value map. OpenKey folds the
 * path, refuses locked paths, creates the key and its parents on request, and hands out a
 * MemoryKey that works on the stored value map itself. DeleteKeyTree removes a key and every key
 * below it.
 */
#include "settings/memory_key_store.h"

#include <algorithm>
#include <cctype>

namespace kvl {
namespace {

class MemoryKey final : public StoreKey {
 public:
  // Holds a reference into the store, so writes show at once. The reference stays valid while
  // other keys come and go, but not once its own key is deleted.
  explicit MemoryKey(MemoryKeyStore::Values& values) : values_(values) {}

  std::optional<std::string> ReadText(const std::string& name) override {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    const auto* text = std::get_if<std::string>(&it->second);
    // A number under this name, or a text over kMaxStoreText, reads as missing, as in RegistryKey.
    if (text == nullptr || text->size() > kMaxStoreText) return std::nullopt;
    return *text;
  }
  std::optional<std::int32_t> ReadNumber(const std::string& name) override {
    auto it = values_.find(name);
    if (it == values_.end()) return std::nullopt;
    const auto* number = std::get_if<std::int32_t>(&it->second);
    if (number == nullptr) return std::nullopt;
    return *number;
  }
  bool WriteText(const std::string& name, const std::string& value) override {
    values_[name] = value;
    return true;
  }
  bool WriteNumber(const std::string& name, std::int32_t value) override {
    values_[name] = value;
    return true;
  }
  bool HasValue(const std::string& name) override { return values_.count(name) != 0; }
  bool DeleteValue(const std::string& name) override { return values_.erase(name) != 0; }
  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    for (const auto& [name, value] : values_) names.push_back(name);
    return names;
  }

 private:
  MemoryKeyStore::Values& values_;
};

}  // namespace

// Compares byte by byte after lower-casing, and a name that is a prefix of another sorts first, so
// "Count" comes before "Counts".
bool NameLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](unsigned char x, unsigned char y) { return std::tolower(x) < std::tolower(y); });
}

std::string MemoryKeyStore::Fold(const std::string& path) {
  std::string folded = path;
  std::transform(folded.begin(), folded.end(), folded.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return folded;
}

std::unique_ptr<StoreKey> MemoryKeyStore::OpenKey(const std::string& path, bool create) {
  const std::string key = Fold(path);
  // Only the exact path is refused, even when the key exists, and its subkeys still open.
  for (const std::string& locked : lockedKeys) {
    if (Fold(locked) == key) return nullptr;
  }
  auto it = keys_.find(key);
  if (it == keys_.end()) {
    if (!create) return nullptr;
    // Creating a key creates its parents, as the registry does.
    for (std::size_t slash = key.find('\\'); slash != std::string::npos;
         slash = key.find('\\', slash + 1)) {
      // For a\b\c this adds a and a\b; try_emplace leaves existing parents and their values alone.
      keys_.try_emplace(key.substr(0, slash));
    }
    it = keys_.emplace(key, Values{}).first;
  }
  return std::make_unique<MemoryKey>(it->second);
}

bool MemoryKeyStore::KeyExists(const std::string& path) {
  // Ignores lockedKeys, so a locked key can exist and still refuse to open.
  return keys_.count(Fold(path)) != 0;
}

bool MemoryKeyStore::DeleteKeyTree(const std::string& path) {
  const std::string key = Fold(path);
  bool found = false;
  for (auto it = keys_.begin(); it != keys_.end();) {
    // The trailing backslash makes this a subkey test: deleting a\b keeps a\bc.
    if (it->first == key || it->first.rfind(key + '\\', 0) == 0) {
      it = keys_.erase(it);
      found = true;
    } else {
      ++it;
    }
  }
  return found;
}

MemoryKeyStore::Values MemoryKeyStore::ValuesOf(const std::string& path) const {
  auto it = keys_.find(Fold(path));
  // Returns a copy, so later writes to the store do not change it.
  return it == keys_.end() ? Values{} : it->second;
}

}  // namespace kvl
