// Settings and the document type against the real registry (run under Wine, fresh prefix).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "settings/doc_type.h"
#include "settings/memory_key_store.h"
#include "settings/registry_store.h"
#include "settings/shared_utils.h"
#include "win/shell.h"

namespace kvl {
namespace {

// Everything a key holds, read back through the registry.
MemoryKeyStore::Values Dump(RegistryStore& store, const std::string& path) {
  MemoryKeyStore::Values values;
  auto key = store.OpenKey(path, false);
  if (!key) return values;
  for (const std::string& name : key->ValueNames()) {
    if (auto text = key->ReadText(name)) {
      values[name] = *text;
    } else if (auto number = key->ReadNumber(name)) {
      values[name] = *number;
    } else {
      values[name] = std::string("<other type>");
    }
  }
  return values;
}

class RegistrySettings : public ::testing::Test {
 protected:
  void SetUp() override { user_.DeleteKeyTree(kProgramKey); }
  void TearDown() override { user_.DeleteKeyTree(kProgramKey); }
  RegistryStore user_{HKEY_CURRENT_USER};
};

TEST_F(RegistrySettings, FirstStartThenASecondStartChangesNothing) {
  Settings s;
  LoadSettings(s);
  EXPECT_EQ(s.ProgramFolder, win::ProgramFolder());
  SaveSettings(s);
  const std::string plugins = win::ProgramFolder() + "\\Plugins";
  EXPECT_EQ(Dump(user_, kHistoryKey),
            (MemoryKeyStore::Values{{"Count", 1}, {"1", std::string("^n^t^p^r")}}));
  EXPECT_EQ(
      Dump(user_, kPluginsKey),
      (MemoryKeyStore::Values{{"LastDir", plugins}, {"Count", 1}, {"0", plugins + "\\Dict.dll"}}));
  EXPECT_EQ(Dump(user_, kKeysKey), (MemoryKeyStore::Values{{"FillSys", 3}, {"FillMain", 80}}));
  const auto settings = Dump(user_, kSettingsKey);
  EXPECT_EQ(settings.size(), 23u);
  EXPECT_EQ(settings.at("BackPath1"), MemoryKeyStore::Value(std::string("Backups\\")));
  EXPECT_EQ(settings.at("StrongNew"), MemoryKeyStore::Value(1));  // new documents are strong
  EXPECT_EQ(settings.at("UndoStep"), MemoryKeyStore::Value(0));

  const auto first = std::make_tuple(Dump(user_, kSettingsKey), Dump(user_, kKeysKey),
                                     Dump(user_, kHistoryKey), Dump(user_, kPluginsKey));
  LoadSettings(s);
  SaveSettings(s);
  EXPECT_EQ(first, std::make_tuple(Dump(user_, kSettingsKey), Dump(user_, kKeysKey),
                                   Dump(user_, kHistoryKey), Dump(user_, kPluginsKey)));
}

TEST_F(RegistrySettings, BadContentLoadsAndIsNormalisedBySaving) {
  {
    auto settings = user_.OpenKey(kSettingsKey, true);
    settings->WriteText("UndoStep", "12");                    // text where a number belongs
    settings->WriteNumber("BackFile", 5);                     // number where a text belongs
    settings->WriteText("LastFile", std::string(3000, 'x'));  // too long for its buffer
    settings->WriteNumber("DateNum", 9999);
    auto raw = user_.OpenKey(kKeysKey, true);
    raw->WriteNumber("FillSys", 65539);
    // A binary value under a known name.
    HKEY keys = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, kKeysKey, 0, KEY_WRITE, &keys), ERROR_SUCCESS);
    const BYTE blob[3] = {1, 2, 3};
    ::RegSetValueExA(keys, "FillMain", 0, REG_BINARY, blob, sizeof blob);
    ::RegCloseKey(keys);
    auto history = user_.OpenKey(kHistoryKey, true);
    history->WriteText("Count", "2");
    history->WriteText("9", "left over");
    auto plugins = user_.OpenKey(kPluginsKey, true);
    plugins->WriteNumber("Count", -5);
    plugins->WriteText("0", "C:\\old.dll");
  }
  Settings s;
  LoadSettings(s);
  EXPECT_EQ(s.UndoStep, 0);
  EXPECT_EQ(s.BackFile, "^d\\^f.kvl");
  EXPECT_EQ(s.LastFile, "");
  EXPECT_EQ(s.DateNum, 30);
  EXPECT_EQ(s.FillSys, 3);
  EXPECT_EQ(s.FillMain, 80);
  EXPECT_TRUE(s.Plugins.empty());
  SaveSettings(s);
  EXPECT_EQ(Dump(user_, kSettingsKey).at("UndoStep"), MemoryKeyStore::Value(0));
  EXPECT_EQ(Dump(user_, kSettingsKey).at("BackFile"),
            MemoryKeyStore::Value(std::string("^d\\^f.kvl")));
  EXPECT_EQ(Dump(user_, kKeysKey), (MemoryKeyStore::Values{{"FillSys", 3}, {"FillMain", 80}}));
  EXPECT_EQ(Dump(user_, kHistoryKey),
            (MemoryKeyStore::Values{{"Count", 1}, {"1", std::string("^n^t^p^r")}}));
  EXPECT_EQ(
      Dump(user_, kPluginsKey),
      (MemoryKeyStore::Values{{"LastDir", win::ProgramFolder() + "\\Plugins"}, {"Count", 0}}));
}

// Values stored by hand under our names in capitals: the registry gives our writes their
// spelling, and a save must neither delete them with it nor leave them beside ours. (The maps
// compare names exactly.)
TEST_F(RegistrySettings, CapitalisedNamesAreRewrittenUnderOurs) {
  const auto store = [](const char* path, const char* name, DWORD number) {
    HKEY key = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                nullptr),
              ERROR_SUCCESS);
    ::RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number),
                     sizeof number);
    ::RegCloseKey(key);
  };
  store(kHistoryKey, "COUNT", 2);
  user_.OpenKey(kHistoryKey, true)->WriteText("2", "^u");
  store(kPluginsKey, "COUNT", 0);
  user_.OpenKey(kPluginsKey, true)->WriteText("LASTDIR", "C:\\x");
  Settings s;
  LoadSettings(s);
  ASSERT_EQ(s.HistoryCount, 2);
  ASSERT_TRUE(s.Plugins.empty());
  SaveSettings(s);
  const auto history = Dump(user_, kHistoryKey);
  const auto plugins = Dump(user_, kPluginsKey);
  EXPECT_EQ(history, (MemoryKeyStore::Values{
                         {"Count", 2}, {"1", std::string("^n^t^p^r")}, {"2", std::string("^u")}}));
  EXPECT_EQ(plugins, (MemoryKeyStore::Values{{"LastDir", std::string("C:\\x")}, {"Count", 0}}));
}

// A key of ours opened straight through the W functions, as another program (or an older
// Korvale, whose A functions the system turned into them) sees it.
class RawKey {
 public:
  explicit RawKey(const wchar_t* path) {
    EXPECT_EQ(::RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_READ | KEY_WRITE,
                                nullptr, &key_, nullptr),
              ERROR_SUCCESS);
  }
  ~RawKey() { ::RegCloseKey(key_); }
  RawKey(const RawKey&) = delete;
  RawKey& operator=(const RawKey&) = delete;
  void Write(const wchar_t* name, std::wstring_view text) {
    const std::wstring value(text);
    ::RegSetValueExW(key_, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  std::wstring Read(const wchar_t* name) {
    wchar_t text[2048] = {};
    DWORD size = sizeof text;
    EXPECT_EQ(::RegGetValueW(key_, nullptr, name, RRF_RT_REG_SZ, nullptr, text, &size),
              ERROR_SUCCESS);
    return text;
  }

 private:
  HKEY key_ = nullptr;
};

// The registry keeps UTF-16: texts in any script read as their UTF-8 and are written back as the
// same UTF-16, and what an older Korvale wrote in its code page (Windows-1252 here) reads with its
// meaning.
TEST_F(RegistrySettings, TextsInEveryScript) {
  struct Case {
    std::wstring_view wide;
    std::string utf8;
  };
  const Case cases[] = {
      {L"\u041F\u0440\u0438\u0432\u0435\u0442", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"},
      {L"C:\\\u66F8\u985E\\\u65E5\u672C.kvl",
       "C:\\\xE6\x9B\xB8\xE9\xA1\x9E\\\xE6\x97\xA5\xE6\x9C\xAC.kvl"},
      {L"^n^t^p \xD83D\xDE00 \u05E9\u05DC\u05D5\u05DD",
       "^n^t^p \xF0\x9F\x98\x80 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D"},
      {L"Caf\u00E9 \u20AC", "Caf\xC3\xA9 \xE2\x82\xAC"},
  };
  RawKey raw(L"Software\\Tessaron\\Korvale\\History");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    raw.Write(L"1", c.wide);
    EXPECT_EQ(user_.OpenKey(kHistoryKey, false)->ReadText("1"), c.utf8);
    ASSERT_TRUE(user_.OpenKey(kHistoryKey, false)->WriteText("2", c.utf8));
    EXPECT_EQ(raw.Read(L"2"), c.wide);
  }

  // What an older Korvale stored through RegSetValueExA on a Western system: its bytes as
  // Windows-1252 turned them into UTF-16.
  const char old[] = "Caf\xE9 \x80";
  wchar_t stored[16] = {};
  ASSERT_GT(::MultiByteToWideChar(1252, 0, old, -1, stored, 16), 0);
  raw.Write(L"1", stored);
  {
    auto settings = user_.OpenKey(kSettingsKey, true);
    ASSERT_TRUE(
        settings->WriteText("BackPath2", "D:\\\xD0\x90\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2"));  // Архив
  }
  Settings s;
  LoadSettings(s);
  EXPECT_EQ(s.History[0], "Caf\xC3\xA9 \xE2\x82\xAC");
  EXPECT_EQ(s.BackPath2, "D:\\\xD0\x90\xD1\x80\xD1\x85\xD0\xB8\xD0\xB2");
}

// The longest text read is kMaxStoreText bytes of UTF-8, however few characters they are.
TEST_F(RegistrySettings, TextLengthsAreBytesOfUtf8) {
  auto key = user_.OpenKey(kSettingsKey, true);
  std::string longest;
  while (longest.size() + 3 <= kMaxStoreText) longest += "\xE6\x97\xA5";  // 日
  longest += std::string(kMaxStoreText - longest.size(), 'x');
  ASSERT_TRUE(key->WriteText("SkinName", longest));
  EXPECT_EQ(key->ReadText("SkinName"), longest);
  ASSERT_TRUE(key->WriteText("SkinName", longest + "x"));
  EXPECT_EQ(key->ReadText("SkinName"), std::nullopt);
  // Names in any script too.
  ASSERT_TRUE(key->WriteText("\xD0\x98\xD0\xBC\xD1\x8F", "v"));  // Имя
  EXPECT_TRUE(key->HasValue("\xD0\x98\xD0\xBC\xD1\x8F"));
  const std::vector<std::string> names = key->ValueNames();
  EXPECT_NE(std::find(names.begin(), names.end(), "\xD0\x98\xD0\xBC\xD1\x8F"), names.end());
  EXPECT_TRUE(key->DeleteValue("\xD0\x98\xD0\xBC\xD1\x8F"));
}

class ClassRoot : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  void Clean() {
    classes_.DeleteKeyTree("Korvale.kvl");
    classes_.DeleteKeyTree(".kvl");
  }
  RegistryStore classes_{HKEY_CLASSES_ROOT};
};

TEST_F(ClassRoot, RegisterAndUnregisterInTheRealClassRoot) {
  const DocumentTypeTexts texts = {win::ProgramFile(), "Korvale document", "&Open"};
  // Fresh.
  RegisterDocumentType(classes_, texts);
  EXPECT_EQ(Dump(classes_, "Korvale.kvl\\shell\\open\\Command").at(""),
            MemoryKeyStore::Value("\"" + win::ProgramFile() + "\" \"%1\""));
  EXPECT_EQ(Dump(classes_, ".kvl").count("Korvale back"), 0u);
  UnregisterDocumentType(classes_);
  EXPECT_FALSE(classes_.KeyExists("Korvale.kvl"));
  EXPECT_FALSE(classes_.KeyExists(".kvl"));

  // Taken over from another type, twice in a row, then handed back.
  classes_.OpenKey(".kvl", true)->WriteText("", "Other.File");
  RegisterDocumentType(classes_, texts);
  RegisterDocumentType(classes_, texts);
  EXPECT_EQ(Dump(classes_, ".kvl").at("Korvale back"),
            MemoryKeyStore::Value(std::string("Other.File")));
  UnregisterDocumentType(classes_);
  EXPECT_EQ(Dump(classes_, ".kvl"),
            (MemoryKeyStore::Values{{"", std::string("Other.File")},
                                    {"Content Type", std::string("application/kvl")}}));

  // Our own type in lower case is not kept as another program's.
  classes_.OpenKey(".kvl", true)->WriteText("", "korvale.kvl");
  RegisterDocumentType(classes_, texts);
  EXPECT_EQ(Dump(classes_, ".kvl").count("Korvale back"), 0u);
}

TEST_F(ClassRoot, SaveSettingsFollowsRegFileType) {
  RegistryStore user(HKEY_CURRENT_USER);
  Settings s;
  LoadSettings(s);
  SaveSettings(s);
  EXPECT_TRUE(classes_.KeyExists("Korvale.kvl\\DefaultIcon"));
  s.RegFileType = false;
  SaveSettings(s);
  EXPECT_FALSE(classes_.KeyExists("Korvale.kvl"));
  user.DeleteKeyTree(kProgramKey);
}

}  // namespace
}  // namespace kvl
