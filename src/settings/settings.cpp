#include "settings/settings.h"

#include <algorithm>
#include <set>
#include <utility>
#include <variant>

#include "settings/fill_hotkey.h"

namespace kvl {
namespace {

using TextField = std::string Settings::*;
using FlagField = bool Settings::*;
using NumberField = std::int32_t Settings::*;

// A number kept only when it is one of 0..last, taken as unsigned; anything else becomes 0.
template <std::uint32_t last>
void ChoiceOrZero(Settings& s, NumberField f, const SettingsEnvironment&) {
  if (static_cast<std::uint32_t>(s.*f) > last) s.*f = 0;
}

template <std::int32_t low, std::int32_t high, std::int32_t fallback>
void InRange(Settings& s, NumberField f, const SettingsEnvironment&) {
  if (s.*f < low || s.*f > high) s.*f = fallback;
}

void ExistingFile(Settings& s, TextField f, const SettingsEnvironment& env) {
  if (!(s.*f).empty() && !(env.FileExists && env.FileExists(s.*f))) (s.*f).clear();
}

void AllowedFolder(Settings& s, TextField f, const SettingsEnvironment&) {
  if (!IsAllowedDirPath(s.*f)) (s.*f).clear();
}

struct Row {
  const char* name;
  std::variant<TextField, FlagField, NumberField> field;
  void (*normaliseText)(Settings&, TextField, const SettingsEnvironment&) = nullptr;
  void (*normaliseNumber)(Settings&, NumberField, const SettingsEnvironment&) = nullptr;
};

// The values under Settings in the order they are read.
const Row kSettingsRows[] = {
    {"LastFile", &Settings::LastFile, ExistingFile},
    {"AutoLoad", &Settings::AutoLoad},
    {"AutoCheck", &Settings::AutoCheck},
    {"CleanClip", &Settings::CleanClip},
    {"CloseMin", &Settings::CloseMin},
    {"RegFileType", &Settings::RegFileType},
    {"ShowWelcome", &Settings::ShowWelcome},
    {"UndoStep", &Settings::UndoStep, nullptr, InRange<0, 100, 0>},
    {"HisMaxNum", &Settings::HisMaxNum, nullptr, InRange<0, kHistorySize, kHistorySize>},
    {"AllowFill", &Settings::AllowFill},
    {"DblPassList", &Settings::DblPassList, nullptr, ChoiceOrZero<1>},
    {"AutoBack", &Settings::AutoBack},
    {"FileExists", &Settings::FileExists, nullptr, ChoiceOrZero<2>},
    {"BackFile", &Settings::BackFile},
    {"BackPath1", &Settings::BackPath1, AllowedFolder},
    {"BackPath2", &Settings::BackPath2, AllowedFolder},
    {"BackPath3", &Settings::BackPath3, AllowedFolder},
    {"CheckDate", &Settings::CheckDate},
    {"DateNum", &Settings::DateNum, nullptr, InRange<1, 366, 30>},
    {"SkinName", &Settings::SkinName},
    {"RandomSkin", &Settings::RandomSkin},
    {"RandomBase", &Settings::RandomBase},
    {"StrongNew", &Settings::StrongNew},
};

// Save writes them in the order of reading, except that CloseMin goes before CleanClip.
constexpr int kSaveOrder[] = {0,  1,  2,  4,  3,  5,  6,  7,  8,  9,  10, 11,
                              12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22};
static_assert(std::size(kSaveOrder) == std::size(kSettingsRows));

void ReadRow(const Row& row, StoreKey* key, Settings& s, const SettingsEnvironment& env) {
  if (const auto* text = std::get_if<TextField>(&row.field)) {
    if (key) {
      if (auto v = key->ReadText(row.name)) s.** text = *v;
    }
    if (row.normaliseText) row.normaliseText(s, *text, env);
  } else if (const auto* flag = std::get_if<FlagField>(&row.field)) {
    if (key) {
      if (auto v = key->ReadNumber(row.name)) s.** flag = *v != 0;
    }
  } else {
    const auto number = std::get<NumberField>(row.field);
    if (key) {
      if (auto v = key->ReadNumber(row.name)) s.*number = *v;
    }
    if (row.normaliseNumber) row.normaliseNumber(s, number, env);
  }
}

void WriteRow(const Row& row, StoreKey& key, const Settings& s) {
  if (const auto* text = std::get_if<TextField>(&row.field)) {
    key.WriteText(row.name, s.**text);
  } else if (const auto* flag = std::get_if<FlagField>(&row.field)) {
    key.WriteNumber(row.name, s.**flag ? 1 : 0);
  } else {
    key.WriteNumber(row.name, s.*std::get<NumberField>(row.field));
  }
}

using ListValue = std::variant<std::string, std::int32_t>;

void Put(StoreKey& key, const std::string& name, const ListValue& value) {
  if (const auto* text = std::get_if<std::string>(&value)) {
    key.WriteText(name, *text);
  } else {
    key.WriteNumber(name, std::get<std::int32_t>(value));
  }
}

// Makes key hold exactly values, spelt as given. They are written before anything is removed, so
// that a program stopped half-way never leaves an empty list. The store matches names without
// regard to letter case: a value stored as "COUNT" takes our "Count" under its own spelling and is
// removed as not ours, so what went missing that way is written again.
void RewriteList(StoreKey& key, const std::vector<std::pair<std::string, ListValue>>& values) {
  std::set<std::string> ours;
  for (const auto& [name, value] : values) {
    Put(key, name, value);
    ours.insert(name);
  }
  for (const std::string& name : key.ValueNames()) {
    if (!ours.count(name)) key.DeleteValue(name);
  }
  for (const auto& [name, value] : values) {
    if (!key.HasValue(name)) Put(key, name, value);
  }
}

}  // namespace

bool IsAllowedDirPath(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 32 ||
        std::string_view("<>\"|?*").find(static_cast<char>(c)) != std::string_view::npos) {
      return false;
    }
    // A colon only ends a drive letter.
    if (c == ':' && !(i == 1 && std::isalpha(static_cast<unsigned char>(text[0])))) return false;
  }
  return true;
}

Settings DefaultSettings(const std::string& programFolder) {
  Settings s;
  s.ProgramFolder = programFolder;
  s.SkinsFolder = programFolder + "\\Skins";
  s.LastDir = programFolder + "\\Plugins";
  s.Plugins = {PluginEntry{s.LastDir + "\\Dict.dll"}};
  return s;
}

void LoadSettings(Settings& s, KeyStore& store, const SettingsEnvironment& env) {
  s = DefaultSettings(env.ProgramFolder);

  std::unique_ptr<StoreKey> key = store.OpenKey(kSettingsKey, true);
  for (const Row& row : kSettingsRows) ReadRow(row, key.get(), s, env);
  if (key) {
    if (auto v = key->ReadText("MakerSite")) s.MakerSite = *v;
    if (auto v = key->ReadText("SupportMail")) s.SupportMail = *v;
  }
  if (s.RandomSkin && env.PickRandomSkin) s.SkinName = env.PickRandomSkin(s);

  key = store.OpenKey(kKeysKey, true);
  if (key) {
    // Only the low 16 bits of the stored numbers count.
    if (auto v = key->ReadNumber("FillSys")) s.FillSys = static_cast<std::uint16_t>(*v);
    if (auto v = key->ReadNumber("FillMain")) s.FillMain = static_cast<std::uint16_t>(*v);
  }
  // A key number above 255 names no key: the hotkey could neither be registered as stored nor
  // shown in the Options dialog, whose box holds one byte. The whole default hotkey stands in.
  if (s.FillMain > kLastKeyCode) {
    const Settings defaults;
    s.FillSys = defaults.FillSys;
    s.FillMain = defaults.FillMain;
  }
  // A hotkey stored without Ctrl or Alt (by hand, or by an older Korvale) gets them too.
  s.FillSys = RequiredFillModifiers(s.FillSys, s.FillMain);

  key = store.OpenKey(kHistoryKey, true);
  if (key) {
    if (auto v = key->ReadNumber("Count")) s.HistoryCount = *v;
  }
  if (s.HistoryCount < 1 || s.HistoryCount > s.HisMaxNum) s.HistoryCount = s.HisMaxNum;
  if (key) {
    for (int i = 1; i <= s.HistoryCount; ++i) {
      if (auto v = key->ReadText(std::to_string(i))) s.History[i - 1] = *v;
    }
  }

  key = store.OpenKey(kPluginsKey, true);
  if (key) {
    if (auto v = key->ReadText("LastDir")) s.LastDir = *v;
    std::int32_t count = static_cast<std::int32_t>(s.Plugins.size());
    if (auto v = key->ReadNumber("Count")) count = *v;
    count = std::clamp(count, 0, kMaxPlugins);
    s.Plugins.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      if (auto v = key->ReadText(std::to_string(i))) s.Plugins[i].Path = *v;
    }
  }
}

void SaveSettings(const Settings& s, KeyStore& store) {
  if (auto key = store.OpenKey(kSettingsKey, true)) {
    for (int i : kSaveOrder) WriteRow(kSettingsRows[i], *key, s);
  }
  if (auto key = store.OpenKey(kKeysKey, true)) {
    key->WriteNumber("FillSys", s.FillSys);
    key->WriteNumber("FillMain", s.FillMain);
  }
  if (auto key = store.OpenKey(kHistoryKey, true)) {
    const int count = std::clamp(s.HistoryCount, 0, kHistorySize);
    std::vector<std::pair<std::string, ListValue>> values;
    for (int i = 1; i <= count; ++i) values.emplace_back(std::to_string(i), s.History[i - 1]);
    values.emplace_back("Count", count);
    RewriteList(*key, values);
  }
  if (auto key = store.OpenKey(kPluginsKey, true)) {
    std::vector<std::pair<std::string, ListValue>> values = {{"LastDir", s.LastDir}};
    for (std::size_t i = 0; i < s.Plugins.size(); ++i) {
      values.emplace_back(std::to_string(i), s.Plugins[i].Path);
    }
    values.emplace_back("Count", static_cast<std::int32_t>(s.Plugins.size()));
    RewriteList(*key, values);
  }
}

}  // namespace kvl
