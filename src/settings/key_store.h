// A hierarchical store of named values under keys, as the Windows registry holds them. The rules
// for settings and for the document type are written against it, so that they run natively
// against an in-memory store and under Windows against the registry.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvl {

// Texts longer than this count as missing when read (the buffer they are read into).
inline constexpr std::size_t kMaxStoreText = 1023;

// An open key. The value named "" is the key's default value.
class StoreKey {
 public:
  virtual ~StoreKey() = default;
  // Missing, stored with another type, or longer than kMaxStoreText: nullopt.
  virtual std::optional<std::string> ReadText(const std::string& name) = 0;
  // A 32-bit number taken as signed; missing or of another type: nullopt.
  virtual std::optional<std::int32_t> ReadNumber(const std::string& name) = 0;
  virtual bool WriteText(const std::string& name, const std::string& value) = 0;
  virtual bool WriteNumber(const std::string& name, std::int32_t value) = 0;
  virtual bool HasValue(const std::string& name) = 0;
  virtual bool DeleteValue(const std::string& name) = 0;
  virtual std::vector<std::string> ValueNames() = 0;
};

class KeyStore {
 public:
  virtual ~KeyStore() = default;
  // Null when the key cannot be opened (or, with create, created).
  virtual std::unique_ptr<StoreKey> OpenKey(const std::string& path, bool create) = 0;
  virtual bool KeyExists(const std::string& path) = 0;
  // Deletes the key with all its subkeys.
  virtual bool DeleteKeyTree(const std::string& path) = 0;
};

}  // namespace kvl
