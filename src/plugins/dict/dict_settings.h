// What the user chose in the plug-in's settings dialog, kept in the registry of the current user
// under Software\Tessaron\Korvale\Plugins\Dict.
#pragma once

#include <cstdint>

#include "plugins/dict/estimator.h"
#include "settings/key_store.h"

namespace kvl::dict {

inline constexpr const char* kSettingsKey = "Software\\Tessaron\\Korvale\\Plugins\\Dict";
inline constexpr std::int32_t kMinLengthLowest = 0;  // 0: any length is accepted
inline constexpr std::int32_t kMinLengthHighest = 64;

struct DictSettings {
  // Shorter passwords are always rated dangerous.
  std::int32_t MinLength = 8;
  bool UsePasswords = true;
  bool UseWords = true;
  bool UseNames = true;

  EstimatorOptions Options(int referenceYear) const {
    return {UsePasswords, UseWords, UseNames, referenceYear};
  }
  bool operator==(const DictSettings&) const = default;
};

// Missing or wrong-typed values keep their defaults; a length out of range is pulled inside.
DictSettings LoadDictSettings(KeyStore& store);
bool SaveDictSettings(KeyStore& store, const DictSettings& settings);

}  // namespace kvl::dict
