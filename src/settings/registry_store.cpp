#include "settings/registry_store.h"

#include "platform/win32/utf16.h"
#include "win/handles.h"

namespace kvl {
namespace {

// Names and texts go through the W functions: the registry keeps UTF-16, so every character is
// kept, and a text an older Korvale wrote through the A functions in the system's code page reads
// with its meaning.
class RegistryKey final : public StoreKey {
 public:
  explicit RegistryKey(win::UniqueRegKey key) : key_(std::move(key)) {}

  // RegGetValue checks the type and terminates the text: a value of another type, or one that
  // does not fit the buffer, fails and counts as missing. A text never takes fewer bytes of UTF-8
  // than units of UTF-16, so one of more units is too long either way.
  std::optional<std::string> ReadText(const std::string& name) override {
    wchar_t buffer[kMaxStoreText + 1];
    DWORD size = sizeof buffer;
    if (::RegGetValueW(key_.get(), nullptr, Utf16FromUtf8(name).c_str(),
                       RRF_RT_REG_SZ | RRF_NOEXPAND, nullptr, buffer, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    std::string text = Utf8FromUtf16(buffer);
    if (text.size() > kMaxStoreText) return std::nullopt;
    return text;
  }
  std::optional<std::int32_t> ReadNumber(const std::string& name) override {
    DWORD value = 0;
    DWORD size = sizeof value;
    if (::RegGetValueW(key_.get(), nullptr, Utf16FromUtf8(name).c_str(), RRF_RT_REG_DWORD, nullptr,
                       &value, &size) != ERROR_SUCCESS) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
  }
  bool WriteText(const std::string& name, const std::string& value) override {
    const std::wstring text = Utf16FromUtf8(value);
    return ::RegSetValueExW(key_.get(), Utf16FromUtf8(name).c_str(), 0, REG_SZ,
                            reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t))) ==
           ERROR_SUCCESS;
  }
  bool WriteNumber(const std::string& name, std::int32_t value) override {
    const auto data = static_cast<DWORD>(value);
    return ::RegSetValueExW(key_.get(), Utf16FromUtf8(name).c_str(), 0, REG_DWORD,
                            reinterpret_cast<const BYTE*>(&data), sizeof data) == ERROR_SUCCESS;
  }
  bool HasValue(const std::string& name) override {
    return ::RegQueryValueExW(key_.get(), Utf16FromUtf8(name).c_str(), nullptr, nullptr, nullptr,
                              nullptr) == ERROR_SUCCESS;
  }
  bool DeleteValue(const std::string& name) override {
    return ::RegDeleteValueW(key_.get(), Utf16FromUtf8(name).c_str()) == ERROR_SUCCESS;
  }
  // A value's name takes at most 16383 units.
  std::vector<std::string> ValueNames() override {
    std::vector<std::string> names;
    std::wstring name(16384, L'\0');
    for (DWORD i = 0;; ++i) {
      DWORD length = static_cast<DWORD>(name.size());
      if (::RegEnumValueW(key_.get(), i, name.data(), &length, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS) {
        break;
      }
      names.push_back(Utf8FromUtf16({name.data(), length}));
    }
    return names;
  }

 private:
  win::UniqueRegKey key_;
};

}  // namespace

std::unique_ptr<StoreKey> RegistryStore::OpenKey(const std::string& path, bool create) {
  win::UniqueRegKey key;
  const std::wstring name = Utf16FromUtf8(path);
  const LONG rc = create
                      ? ::RegCreateKeyExW(root_, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                          KEY_READ | KEY_WRITE, nullptr, key.put(), nullptr)
                      : ::RegOpenKeyExW(root_, name.c_str(), 0, KEY_READ | KEY_WRITE, key.put());
  if (rc != ERROR_SUCCESS) return nullptr;
  return std::make_unique<RegistryKey>(std::move(key));
}

bool RegistryStore::KeyExists(const std::string& path) {
  win::UniqueRegKey key;
  return ::RegOpenKeyExW(root_, Utf16FromUtf8(path).c_str(), 0, KEY_READ, key.put()) ==
         ERROR_SUCCESS;
}

bool RegistryStore::DeleteKeyTree(const std::string& path) {
  // Given a subkey name, RegDeleteTree removes that key itself as well.
  return ::RegDeleteTreeW(root_, Utf16FromUtf8(path).c_str()) == ERROR_SUCCESS;
}

}  // namespace kvl
