// A KeyStore held in memory: the stand-in for the registry where there is none.
#pragma once

#include <map>
#include <variant>

#include "settings/key_store.h"

namespace kvl {

// Orders names without regard to letter case, as the registry matches them.
struct NameLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

class MemoryKeyStore final : public KeyStore {
 public:
  using Value = std::variant<std::string, std::int32_t>;
  // A value written under a name that differs from a stored one only in letter case replaces it
  // and keeps the stored spelling, as in the registry.
  using Values = std::map<std::string, Value, NameLess>;

  std::unique_ptr<StoreKey> OpenKey(const std::string& path, bool create) override;
  bool KeyExists(const std::string& path) override;
  bool DeleteKeyTree(const std::string& path) override;

  // Key paths compare without regard to letter case, as the registry's do.
  std::map<std::string, Values>& Keys() { return keys_; }
  // The values of a key; empty when it does not exist.
  Values ValuesOf(const std::string& path) const;
  // Keys that refuse to open, to try the paths where the registry says no.
  std::vector<std::string> lockedKeys;

 private:
  static std::string Fold(const std::string& path);
  std::map<std::string, Values> keys_;
};

}  // namespace kvl
