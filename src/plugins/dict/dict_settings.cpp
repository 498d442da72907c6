/*
 * Reads and writes the plug-in's four settings as numbers under one registry key, through a
 * KeyStore the caller supplies; loading without that key gives the defaults.
 */
#include "plugins/dict/dict_settings.h"

#include <algorithm>

namespace kvl::dict {

DictSettings LoadDictSettings(KeyStore& store) {
  DictSettings s;
  auto key = store.OpenKey(kSettingsKey, false);
  if (!key) return s;
  if (auto v = key->ReadNumber("MinLength")) {
    s.MinLength = std::clamp(*v, kMinLengthLowest, kMinLengthHighest);
  }
  if (auto v = key->ReadNumber("UsePasswords")) s.UsePasswords = *v != 0;
  if (auto v = key->ReadNumber("UseWords")) s.UseWords = *v != 0;
  if (auto v = key->ReadNumber("UseNames")) s.UseNames = *v != 0;
  return s;
}

bool SaveDictSettings(KeyStore& store, const DictSettings& s) {
  auto key = store.OpenKey(kSettingsKey, true);
  if (!key) return false;
  bool ok = key->WriteNumber("MinLength", s.MinLength);
  // Each write comes before && ok, so one failure does not skip the values after it; the result is
  // false if any failed.
  ok = key->WriteNumber("UsePasswords", s.UsePasswords) && ok;
  ok = key->WriteNumber("UseWords", s.UseWords) && ok;
  return key->WriteNumber("UseNames", s.UseNames) && ok;
}

}  // namespace kvl::dict
