#include "settings/registry_store.h"

#include "win/handles.h"

namespace kvl {
namespace {

class RegistryKey final : public StoreKey {
 public:
  explicit RegistryKey(win::UniqueRegKey key) : key_(std::move(key)) {}

  // RegGetValue checks the type and terminates the text: a value of another type, or one that
  // does not fit the buffer, fails and counts as missing.
  std::optional<std::string> ReadText(const std::string& name) override {
    char buffer[kMaxStoreText + 1];
    DWORD size = sizeof buffer;
    if (::RegGetValueA(key_.get(), nullptr, name.c_str(), RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr,
                       buffer, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return std::string(buffer);
  }
  std::optional<std::int32_t> ReadNumber(const std::string& name) override {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueA(key_.get(), nullptr, name.c_str(), RRF_RT_REG_DWORD, nullptr, &value,
                       &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
  }
  bool WriteText(const std::string& name, const std::string& value) override {
    return ::RegSetValueExA(key_.get(), name.c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  }
  bool WriteNumber(const std::string& name, std::int32_t value) override {
    const auto data = static_cast<DWORD>(value);
    return ::RegSetValueExA(key_.get(), name.c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
  }
  bool HasValue(const std::string& name) override {
    return ::RegQueryValueExA(key_.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) ==
           ERROR_SUCCESS;
  }
  bool DeleteValue(const std::string& name) override {
    return ::RegDeleteValueA(key_.get(), name.c_str()) == ERROR_SUCCESS;
  }
  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    for (DWORD i = 0;; ++i) {
      char name[16384];
      DWORD length = sizeof name;
      if (::RegEnumValueA(key_.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
          ERROR_SUCCESS) {
        break;
      }
      names.emplace_back(name, length);
    }
    return names;
  }

 private:
  win::UniqueRegKey key_;
};

}  // namespace

std::unique_ptr<StoreKey> RegistryStore::OpenKey(const std::string& path, bool create) {
  win::UniqueRegKey key;
  const LONG rc = create
                      ? ::RegCreateKeyExA(root_, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr)
                      : ::RegOpenKeyExA(root_, path.c_str(), 0, KEY_READ | KEY_WRITE, key.put());
  if (rc != ERROR_SUCCESS) return nullptr;
  return std::make_unique<RegistryKey>(std::move(key));
}

bool RegistryStore::KeyExists(const std::string& path) {
  win::UniqueRegKey key;
  return ::RegOpenKeyExA(root_, path.c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

bool RegistryStore::DeleteKeyTree(const std::string& path) {
  // Given a subkey name, RegDeleteTree removes that key itself as well.
  return ::RegDeleteTreeA(root_, path.c_str()) == ERROR_SUCCESS;
}

}  // namespace kvl
