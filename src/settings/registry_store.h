// The Windows registry as a KeyStore, under one root (the current user, the class root).
#pragma once

#include <windows.h>

#include "settings/key_store.h"

namespace kvl {

class RegistryStore final : public KeyStore {
 public:
  explicit RegistryStore(HKEY root) : root_(root) {}
  std::unique_ptr<StoreKey> OpenKey(const std::string& path, bool create) override;
  bool KeyExists(const std::string& path) override;
  bool DeleteKeyTree(const std::string& path) override;

 private:
  HKEY root_;
};

}  // namespace kvl
