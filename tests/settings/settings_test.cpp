/*
 * Checks how LoadSettings fills a Settings object from a key store, and how SaveSettings writes it
 * back, using a MemoryKeyStore and a SettingsEnvironment built by Env. StoreHolding seeds one key
 * through the same write calls the code under test uses, so each value keeps its stored type. Most
 * tests load into a fresh Settings, sometimes save, and then compare the store's values key by
 * key. They cover first-start defaults, clamping at load, the rewriting of the numbered lists,
 * keys that cannot be opened, and the random skin hook. IsAllowedDirPath is checked against tables
 * of paths.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <set>

#include "settings/memory_key_store.h"

namespace kvl {
namespace {

using Values = MemoryKeyStore::Values;

// Program folder handed to every environment; the expected derived paths are built from it, such
// as kFolder + "\\Skins" and kFolder + "\\Plugins\\Dict.dll".
const char kFolder[] = "C:\\Program Files\\Korvale";

// The set is captured by value, so the predicate stays valid after Env returns. With no arguments
// no path exists, which matters for LastFile: a stored file that is not in the set is cleared at
// load.
SettingsEnvironment Env(std::set<std::string> files = {}) {
  SettingsEnvironment env;
  env.ProgramFolder = kFolder;
  env.FileExists = [files](const std::string& path) { return files.count(path) != 0; };
  return env;
}

// A store whose key holds values, as written through the store.
MemoryKeyStore StoreHolding(const char* path, const Values& values) {
  MemoryKeyStore store;
  auto key = store.OpenKey(path, true);
  for (const auto& [name, value] : values) {
    // Each value is written with the call that matches its variant alternative, so the wrong-type
    // cases really store text where a number is expected, and the reverse.
    if (const auto* text = std::get_if<std::string>(&value)) {
      key->WriteText(name, *text);
    } else {
      key->WriteNumber(name, std::get<std::int32_t>(value));
    }
  }
  return store;
}

// An empty store stands for a first start: after one load and save, every key must hold exactly
// the default values, with nothing extra.
TEST(Settings, FirstStartWritesEveryDefault) {
  MemoryKeyStore store;
  Settings s;
  LoadSettings(s, store, Env());
  EXPECT_EQ(s.SkinsFolder, std::string(kFolder) + "\\Skins");
  SaveSettings(s, store);

  const Values expectedSettings = {
      {"LastFile", std::string()},
      {"AutoLoad", 1},
      {"AutoCheck", 0},
      {"CleanClip", 1},
      {"CloseMin", 0},
      {"RegFileType", 1},
      {"ShowWelcome", 1},
      {"UndoStep", 0},
      {"HisMaxNum", 10},
      {"AllowFill", 1},
      {"DblPassList", 1},
      {"AutoBack", 1},
      {"FileExists", 1},
      {"BackFile", std::string("^d\\^f.kvl")},
      {"BackPath1", std::string("Backups\\")},
      {"BackPath2", std::string()},
      {"BackPath3", std::string()},
      {"CheckDate", 1},
      {"DateNum", 30},
      {"SkinName", std::string()},
      {"RandomSkin", 0},
      {"RandomBase", 0},
      {"StrongNew", 1},
  };
  EXPECT_EQ(store.ValuesOf(kSettingsKey), expectedSettings);
  EXPECT_EQ(store.ValuesOf(kKeysKey), (Values{{"FillSys", 3}, {"FillMain", 80}}));
  // History entries are numbered from "1", while the plugin list below numbers from "0".
  EXPECT_EQ(store.ValuesOf(kHistoryKey), (Values{{"Count", 1}, {"1", std::string("^n^t^p^r")}}));
  const std::string plugins = std::string(kFolder) + "\\Plugins";
  EXPECT_EQ(store.ValuesOf(kPluginsKey),
            (Values{{"LastDir", plugins}, {"Count", 1}, {"0", plugins + "\\Dict.dll"}}));

  // A second load and save changes nothing.
  const auto before = store.Keys();
  // Loading what was just saved and saving again must leave every key unchanged, so normalisation
  // at load keeps each default as it is.
  LoadSettings(s, store, Env());
  SaveSettings(s, store);
  EXPECT_EQ(store.Keys(), before);
}

// Each case seeds one key, loads, and checks the fields that key feeds.
TEST(Settings, NormalisationAtLoad) {
  struct Case {
    const char* key;
    Values stored;
    std::function<void(const Settings&)> check;
  };
  const std::string existing = "C:\\docs\\mine.kvl";
  // Out-of-range numbers do not always return to the default. UndoStep outside 0..100 becomes 0,
  // and DblPassList outside 0..1 becomes 0 even though its default is 1. FileExists outside 0..2
  // becomes 0, and DateNum outside 1..366 becomes 30. HisMaxNum 11 reads as 10, and any nonzero
  // AutoLoad counts as true.
  const Case cases[] = {
      {kSettingsKey, {{"UndoStep", 101}}, [](auto& s) { EXPECT_EQ(s.UndoStep, 0); }},
      {kSettingsKey, {{"UndoStep", -1}}, [](auto& s) { EXPECT_EQ(s.UndoStep, 0); }},
      {kSettingsKey, {{"UndoStep", 100}}, [](auto& s) { EXPECT_EQ(s.UndoStep, 100); }},
      {kSettingsKey, {{"HisMaxNum", 11}}, [](auto& s) { EXPECT_EQ(s.HisMaxNum, 10); }},
      {kSettingsKey, {{"DblPassList", 2}}, [](auto& s) { EXPECT_EQ(s.DblPassList, 0); }},
      {kSettingsKey, {{"DblPassList", -1}}, [](auto& s) { EXPECT_EQ(s.DblPassList, 0); }},
      {kSettingsKey, {{"DblPassList", 0}}, [](auto& s) { EXPECT_EQ(s.DblPassList, 0); }},
      {kSettingsKey, {{"FileExists", 3}}, [](auto& s) { EXPECT_EQ(s.FileExists, 0); }},
      {kSettingsKey, {{"FileExists", -1}}, [](auto& s) { EXPECT_EQ(s.FileExists, 0); }},
      {kSettingsKey, {{"FileExists", 2}}, [](auto& s) { EXPECT_EQ(s.FileExists, 2); }},
      {kSettingsKey, {{"DateNum", 0}}, [](auto& s) { EXPECT_EQ(s.DateNum, 30); }},
      {kSettingsKey, {{"DateNum", 367}}, [](auto& s) { EXPECT_EQ(s.DateNum, 30); }},
      {kSettingsKey, {{"DateNum", 366}}, [](auto& s) { EXPECT_EQ(s.DateNum, 366); }},
      {kSettingsKey, {{"AutoLoad", 7}}, [](auto& s) { EXPECT_TRUE(s.AutoLoad); }},
      {kSettingsKey, {{"AutoLoad", 0}}, [](auto& s) { EXPECT_FALSE(s.AutoLoad); }},
      {kSettingsKey, {{"StrongNew", 1}}, [](auto& s) { EXPECT_TRUE(s.StrongNew); }},
      {kSettingsKey, {{"StrongNew", 0}}, [](auto& s) { EXPECT_FALSE(s.StrongNew); }},
      {kSettingsKey, {{"StrongNew", std::string("0")}}, [](auto& s) { EXPECT_TRUE(s.StrongNew); }},
      {kSettingsKey,
       {{"LastFile", std::string("C:\\gone.kvl")}},
       [](auto& s) { EXPECT_EQ(s.LastFile, ""); }},
      {kSettingsKey,
       {{"LastFile", existing}},
       [existing](auto& s) { EXPECT_EQ(s.LastFile, existing); }},
      {kSettingsKey,
       {{"BackPath2", std::string("D:\\Safe\\")}, {"BackPath3", std::string("a|b")}},
       [](auto& s) {
         // Only the path that IsAllowedDirPath rejects ("a|b") is emptied; the other is kept.
         EXPECT_EQ(s.BackPath2, "D:\\Safe\\");
         EXPECT_EQ(s.BackPath3, "");
       }},
      {kKeysKey,
       {{"FillSys", 65539}, {"FillMain", 0x10041}},
       [](auto& s) {
         // 65539 is 0x10003 and reads as 3, and 0x10041 reads as 0x41: bits above the low 16 do
         // not count here.
         EXPECT_EQ(s.FillSys, 3);
         EXPECT_EQ(s.FillMain, 0x41);
       }},
      // A key number above 255 is no key: the default hotkey as a whole, not its low byte.
      {kKeysKey,
       {{"FillSys", 6}, {"FillMain", 0x150}},
       [](auto& s) {
         // 0x150 is 336, above 255, so both fields fall back to 3 and 80, including the valid
         // FillSys of 6.
         EXPECT_EQ(s.FillSys, 3);
         EXPECT_EQ(s.FillMain, 80);
       }},
      {kKeysKey,
       {{"FillSys", 6}, {"FillMain", 255}},
       [](auto& s) {
         // 255 is the top key number kept, and 6 (2 + 4) carries bit 2, so both stay.
         EXPECT_EQ(s.FillSys, 6);
         EXPECT_EQ(s.FillMain, 255);
       }},
      // A hotkey without Ctrl or Alt would take its key from every program: it gets Ctrl+Alt,
      // as the Options box gives a key typed alone or with Shift.
      {kKeysKey,
       {{"FillSys", 0}, {"FillMain", 0x41}},
       [](auto& s) {
         EXPECT_EQ(s.FillSys, 3);
         EXPECT_EQ(s.FillMain, 0x41);
       }},
      {kKeysKey,
       {{"FillSys", 4}, {"FillMain", 0x70}},
       [](auto& s) {
         // 4 alone has neither bit 1 nor bit 2, so FillSys becomes 3 while the key stays.
         EXPECT_EQ(s.FillSys, 3);
         EXPECT_EQ(s.FillMain, 0x70);
       }},
      {kKeysKey, {{"FillSys", 0x10004}}, [](auto& s) { EXPECT_EQ(s.FillSys, 3); }},
      {kKeysKey, {{"FillSys", 1}}, [](auto& s) { EXPECT_EQ(s.FillSys, 1); }},
      {kKeysKey, {{"FillSys", 6}}, [](auto& s) { EXPECT_EQ(s.FillSys, 6); }},
      // History: the count follows HisMaxNum; only entries 1..Count are read.
      {kHistoryKey,
       {{"Count", 0}, {"10", std::string("^p")}},
       [](auto& s) {
         // A stored Count of 0 becomes HisMaxNum's default of 10, so entries "1".."10" are read.
         // Entry "10" lands in History[9], entry n goes to index n-1, and the missing "1" leaves
         // History[0] at its default.
         EXPECT_EQ(s.HistoryCount, 10);
         EXPECT_EQ(s.History[9], "^p");
         EXPECT_EQ(s.History[0], "^n^t^p^r");
       }},
      {kHistoryKey,
       {{"Count", 2}, {"2", std::string("^u")}, {"3", std::string("^c")}},
       [](auto& s) {
         // With Count 2, entry "3" is never read and History[2] keeps its empty default.
         EXPECT_EQ(s.HistoryCount, 2);
         EXPECT_EQ(s.History[1], "^u");
         EXPECT_EQ(s.History[2], "");
       }},
      {kPluginsKey, {{"Count", -5}}, [](auto& s) { EXPECT_TRUE(s.Plugins.empty()); }},
      {kPluginsKey,
       {{"Count", 3}, {"1", std::string("C:\\p\\Len.dll")}},
       [](auto& s) {
         // The list is sized to Count. Index 0 has no stored entry and keeps the default Dict.dll
         // path, index 2 is empty, and a loaded plugin starts uninitialised.
         ASSERT_EQ(s.Plugins.size(), 3u);
         EXPECT_EQ(s.Plugins[0].Path, std::string(kFolder) + "\\Plugins\\Dict.dll");
         EXPECT_EQ(s.Plugins[1].Path, "C:\\p\\Len.dll");
         EXPECT_EQ(s.Plugins[2].Path, "");
         EXPECT_FALSE(s.Plugins[1].Initialized);
       }},
      {kPluginsKey, {{"Count", 0x7FFFFFFF}}, [](auto& s) { EXPECT_EQ(s.Plugins.size(), 256u); }},
      // A value of the wrong type, or a text too long for its buffer, counts as missing.
      {kSettingsKey,
       {{"UndoStep", std::string("5")},
        {"SkinName", 4},
        {"BackFile", std::string(kMaxStoreText + 1, 'x')},
        {"AutoBack", std::string("0")}},
       [](auto& s) {
         // Each mistyped or overlong value leaves its field at the default: 0, empty, the backup
         // pattern, and true.
         EXPECT_EQ(s.UndoStep, 0);
         EXPECT_EQ(s.SkinName, "");
         EXPECT_EQ(s.BackFile, "^d\\^f.kvl");
         EXPECT_TRUE(s.AutoBack);
       }},
  };
  // Every case starts from a fresh store and a fresh Settings, and only `existing` counts as a
  // present file.
  for (const Case& c : cases) {
    MemoryKeyStore store = StoreHolding(c.key, c.stored);
    Settings s;
    LoadSettings(s, store, Env({existing}));
    // Labels failures with the key and the first stored name. Every case stores at least one
    // value, so begin() is never end().
    SCOPED_TRACE(std::string(c.key) + " " + c.stored.begin()->first);
    c.check(s);
  }
}

// HisMaxNum from the settings key caps the history count. With a cap of 0, none of the four stored
// entries is read.
TEST(Settings, HistoryCountFollowsHisMaxNumReadBefore) {
  MemoryKeyStore store;
  store.OpenKey(kSettingsKey, true)->WriteNumber("HisMaxNum", 0);
  auto history = store.OpenKey(kHistoryKey, true);
  history->WriteNumber("Count", 4);
  history->WriteText("1", "^p");
  history.reset();
  Settings s;
  LoadSettings(s, store, Env());
  EXPECT_EQ(s.HistoryCount, 0);
  EXPECT_EQ(s.History[0], "^n^t^p^r");  // not read
}

// Saving must leave only the current list entries. The history shrinks from 5 entries to 2, and
// the junk number "7" goes. The plugin list drops from Count 3 to one entry while LastDir is kept.
// The mistyped UndoStep is replaced by a number.
TEST(Settings, SaveLeavesExactlyTheCurrentEntries) {
  MemoryKeyStore store;
  {
    auto history = store.OpenKey(kHistoryKey, true);
    history->WriteNumber("Count", 5);
    for (int i = 1; i <= 5; ++i) history->WriteText(std::to_string(i), "old");
    history->WriteNumber("7", 3);  // junk of another type
    auto plugins = store.OpenKey(kPluginsKey, true);
    plugins->WriteNumber("Count", 3);
    plugins->WriteText("2", "C:\\old.dll");
    plugins->WriteText("LastDir", "C:\\x");
    auto settings = store.OpenKey(kSettingsKey, true);
    settings->WriteText("UndoStep", "9");
  }
  Settings s;
  LoadSettings(s, store, Env());
  s.HistoryCount = 2;
  s.History[0] = "^p";
  s.History[1] = "^u^r";
  // Keeps only the first plugin, the default Dict.dll, since no "0" entry was stored.
  s.Plugins.resize(1);
  SaveSettings(s, store);
  EXPECT_EQ(store.ValuesOf(kHistoryKey),
            (Values{{"Count", 2}, {"1", std::string("^p")}, {"2", std::string("^u^r")}}));
  EXPECT_EQ(store.ValuesOf(kPluginsKey),
            (Values{{"LastDir", std::string("C:\\x")},
                    {"Count", 1},
                    {"0", std::string(kFolder) + "\\Plugins\\Dict.dll"}}));
  // The text "9" was read as missing, so the default 0 is saved as a number in its place.
  EXPECT_EQ(store.ValuesOf(kSettingsKey).at("UndoStep"), MemoryKeyStore::Value(0));
}

// The store matches names without regard to letter case, as the registry does: values stored
// by hand under our names in other cases are neither lost nor left beside ours.
TEST(Settings, ListsAreRewrittenUnderOurSpellingWhateverCaseWasStored) {
  // Names stored in another letter case are read, then saved under the program's spelling.
  // "Count2" is a different name and is dropped. A list whose entries are missing gets its default
  // entry.
  struct Case {
    const char* key;
    Values stored;
    Values saved;
  };
  const std::string dict = std::string(kFolder) + "\\Plugins\\Dict.dll";
  const Case cases[] = {
      {kHistoryKey,
       {{"COUNT", 2}, {"1", std::string("^p")}, {"2", std::string("^u")}},
       {{"Count", 2}, {"1", std::string("^p")}, {"2", std::string("^u")}}},
      {kHistoryKey, {{"count", 1}, {"Count2", 5}}, {{"Count", 1}, {"1", std::string("^n^t^p^r")}}},
      {kPluginsKey,
       {{"lastdir", std::string("C:\\x")}, {"COUNT", 1}, {"0", std::string("C:\\a.dll")}},
       {{"LastDir", std::string("C:\\x")}, {"Count", 1}, {"0", std::string("C:\\a.dll")}}},
      {kPluginsKey,
       {{"LASTDIR", std::string("C:\\x")}},
       {{"LastDir", std::string("C:\\x")}, {"Count", 1}, {"0", dict}}},
  };
  for (const Case& c : cases) {
    MemoryKeyStore store = StoreHolding(c.key, c.stored);
    Settings s;
    LoadSettings(s, store, Env());
    SaveSettings(s, store);
    EXPECT_EQ(store.ValuesOf(c.key), c.saved) << c.key << " " << c.stored.begin()->first;
  }
}

// kSettingsKey and kPluginsKey cannot be opened, so their fields keep defaults: one plugin despite
// the stored Count 0, and BackPath1 "Backups\\". The open kKeysKey still yields FillMain 81.
TEST(Settings, KeysThatCannotOpenKeepTheirDefaults) {
  MemoryKeyStore store;
  store.OpenKey(kKeysKey, true)->WriteNumber("FillMain", 81);
  store.OpenKey(kPluginsKey, true)->WriteNumber("Count", 0);
  store.lockedKeys = {kSettingsKey, kPluginsKey};
  Settings s;
  LoadSettings(s, store, Env());
  EXPECT_EQ(s.FillMain, 81);
  EXPECT_EQ(s.Plugins.size(), 1u);
  EXPECT_EQ(s.BackPath1, "Backups\\");
  SaveSettings(s, store);
  // Saving into the locked settings key stores nothing.
  EXPECT_TRUE(store.ValuesOf(kSettingsKey).empty());
}

TEST(Settings, MakerAddressesAreReadButNeverWritten) {
  MemoryKeyStore store;
  auto key = store.OpenKey(kSettingsKey, true);
  key->WriteText("MakerSite", "http://127.0.0.1:8080");
  key.reset();
  Settings s;
  LoadSettings(s, store, Env());
  EXPECT_EQ(s.MakerSite, "http://127.0.0.1:8080");
  EXPECT_EQ(s.SupportMail, "support@tessaron.com");
  EXPECT_EQ(Settings{}.MakerSite.rfind("https://", 0), 0u);
}

// The same Settings is loaded twice. PickRandomSkin is used only once RandomSkin is set, and it
// then replaces the stored "Ocean".
TEST(Settings, RandomSkinPickRunsOnlyWhenAsked) {
  MemoryKeyStore store;
  store.OpenKey(kSettingsKey, true)->WriteText("SkinName", "Ocean");
  SettingsEnvironment env = Env();
  env.PickRandomSkin = [](const Settings& s) { return s.RandomBase ? "Forest" : ""; };
  Settings s;
  LoadSettings(s, store, env);
  EXPECT_EQ(s.SkinName, "Ocean");
  auto key = store.OpenKey(kSettingsKey, true);
  key->WriteNumber("RandomSkin", 1);
  key->WriteNumber("RandomBase", 1);
  key.reset();
  LoadSettings(s, store, env);
  EXPECT_EQ(s.SkinName, "Forest");
}

// Empty and relative paths pass. A path fails on any of < > " | ? * or a tab, or on a colon that
// is not a drive letter's: "C:\\a:b" and "1:\\x" fail, while "d:relative" passes.
TEST(DirPathCheck, RejectsOnlyWhatCannotNameAFolder) {
  struct Case {
    const char* path;
    bool allowed;
  };
  const Case cases[] = {
      {"", true},          {"C:\\Backups\\", true}, {"\\\\server\\share\\bk", true},
      {"Backups\\", true}, {"..\\up", true},        {"d:relative", true},
      {"a<b", false},      {"a>b", false},          {"a\"b", false},
      {"a|b", false},      {"a?b", false},          {"a*b", false},
      {"a\tb", false},     {"C:\\a:b", false},      {"1:\\x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsAllowedDirPath(c.path), c.allowed) << c.path;
}

// Folder names in any script: in UTF-8 only a "|" or a ":" of its own is one.
TEST(DirPathCheck, NamesInEveryScript) {
  // UTF-8 multi-byte characters pass as folder names; a "|" or ":" byte of its own still fails.
  struct Case {
    const char* path;
    bool allowed;
  };
  const Case cases[] = {
      {"C:\\\xE3\x83\x9D", true},  // ポ, whose second byte in code page 932 is "|"
      {"C:\\\xE3\x83\x9D|", false},
      {"C:\\\xD0\x9F\xD1\x80\xD0\xB8\\\xE6\x97\xA5\xE6\x9C\xAC", true},  // При\日本
      {"\xF0\x9F\x98\x80\\bk", true},                                    // an emoji
      {"C:\\\xF0\x9F\x98\x80:", false},
      {"C:\\\xCE\xB1|\xCE\xB2", false},  // α|β
      {"C:\\\xC3\xA9t\xC3\xA9", true},   // été
  };
  for (const Case& c : cases) EXPECT_EQ(IsAllowedDirPath(c.path), c.allowed) << c.path;
}

}  // namespace
}  // namespace kvl
