// Dict.dll as Korvale sees it: loaded by path, its four exports looked up by name and called with
// Korvale's buffers. The settings dialog is answered from another thread, as a user would.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "plugins/dict/dict_ids.h"
#include "plugins/dict/dict_settings.h"
#include "settings/registry_store.h"

namespace {

using ChkName = void(__stdcall*)(char*, std::int32_t*);
using ChkInit = std::int32_t(__stdcall*)();
using ChkSetting = std::int32_t(__stdcall*)(HWND);
using ChkCheck = std::int32_t(__stdcall*)(const char*, char*, std::int32_t*, std::int32_t*);

// Korvale's buffer: 255 characters and a terminator, followed here by guard bytes that a plug-in
// writing past the buffer would change.
constexpr std::size_t kBuffer = 256;
constexpr std::size_t kGuard = 64;
constexpr char kGuardByte = '\x5A';

struct Result {
  std::int32_t returned = -1;
  std::int32_t points = -1;
  std::string details;
  bool guardIntact = false;
};

class DictDll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = ::LoadLibraryA(KVL_DICT_DLL);
    ASSERT_NE(module_, nullptr) << KVL_DICT_DLL << " error " << ::GetLastError();
    name_ = Export<ChkName>("chkName");
    init_ = Export<ChkInit>("chkInit");
    setting_ = Export<ChkSetting>("chkSetting");
    check_ = Export<ChkCheck>("chkCheck");
  }
  // Looked up by its plain name, as Korvale does; through void(*)() since FARPROC's type differs.
  template <typename Function>
  static Function Export(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void (*)()>(::GetProcAddress(module_, name)));
  }
  static void TearDownTestSuite() {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }
  void SetUp() override {
    ASSERT_TRUE(name_ && init_ && setting_ && check_) << "an export is missing";
    ::RegDeleteTreeA(HKEY_CURRENT_USER, kvl::dict::kSettingsKey);
  }
  void TearDown() override { ::RegDeleteTreeA(HKEY_CURRENT_USER, kvl::dict::kSettingsKey); }

  static Result Check(const std::string& password, std::int32_t size = 255) {
    std::vector<char> buffer(kBuffer + kGuard, kGuardByte);
    Result r;
    r.returned = check_(password.c_str(), buffer.data(), &size, &r.points);
    if (r.returned == 0 && size >= 0 && size <= 255) r.details.assign(buffer.data(), size);
    r.guardIntact =
        std::all_of(buffer.begin() + kBuffer, buffer.end(), [](char c) { return c == kGuardByte; });
    return r;
  }

  static inline HMODULE module_ = nullptr;
  static inline ChkName name_ = nullptr;
  static inline ChkInit init_ = nullptr;
  static inline ChkSetting setting_ = nullptr;
  static inline ChkCheck check_ = nullptr;
};

TEST_F(DictDll, NameFitsTheBufferAndGivesItsLength) {
  std::vector<char> buffer(kBuffer + kGuard, kGuardByte);
  std::int32_t size = 255;
  name_(buffer.data(), &size);
  ASSERT_GT(size, 0);
  ASSERT_LE(size, 255);
  EXPECT_EQ(std::string(buffer.data(), size), "Dictionary and pattern check");
  EXPECT_EQ(buffer[size], '\0');
  EXPECT_TRUE(
      std::all_of(buffer.begin() + kBuffer, buffer.end(), [](char c) { return c == kGuardByte; }));
}

TEST_F(DictDll, ChecksRateWeakAndStrongPasswordsWithinTheBuffer) {
  ASSERT_EQ(init_(), 0);
  struct Case {
    std::string password;
    int lowest, highest;
    std::string mentions;
  };
  const Case cases[] = {
      {"dragon", 0, 59, "\"dragon\""},
      {"Dr4g0n1987", 0, 59, "\"1987\" appended"},
      {"qwertyuiop", 0, 59, "keyboard walk"},
      {"k#8Tq!vR2m@Zx5Lp", 80, 100, "No common word"},
      // Longer than a short text, with many parts: the explanation must still fit.
      {std::string(120, 'a') + "qwerty1987dragon!!abcdefPassword12/05/1999" + std::string(200, 'Z'),
       0, 100, "Made of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.password.substr(0, 40));
    const Result r = Check(c.password);
    EXPECT_EQ(r.returned, 0);
    EXPECT_GE(r.points, c.lowest);
    EXPECT_LE(r.points, c.highest);
    EXPECT_NE(r.details.find(c.mentions), std::string::npos) << r.details;
    EXPECT_TRUE(r.guardIntact);
  }
}

TEST_F(DictDll, ASmallerSizeOnEntryIsNeverWrittenPast) {
  ASSERT_EQ(init_(), 0);
  std::vector<char> buffer(kBuffer + kGuard, kGuardByte);
  std::int32_t size = 10, points = 0;
  ASSERT_EQ(check_("dragon", buffer.data(), &size, &points), 0);
  EXPECT_EQ(size, 10);
  EXPECT_EQ(buffer[10], '\0');
  EXPECT_EQ(buffer[11], kGuardByte);
}

// Texts are UTF-8 both ways: six Cyrillic letters are six characters, shorter than the least
// length of eight (though twelve bytes), and an explanation cut to a small buffer ends between
// characters.
TEST_F(DictDll, PasswordsOfAnyScriptAreRatedByTheirCharacters) {
  ASSERT_EQ(init_(), 0);
  const Result six = Check("\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C");  // пароль
  EXPECT_EQ(six.returned, 0);
  EXPECT_EQ(six.points, 59);
  EXPECT_EQ(six.details.rfind("Shorter than 8 characters. No common word", 0), 0u) << six.details;

  // "Made of the sequence \"" is 22 bytes; each letter after it takes two.
  const std::string sequence = "\xD0\xB1\xD0\xB2\xD0\xB3\xD0\xB4\xD0\xB5\xD0\xB6\xD0\xB7\xD0\xB8";
  for (const auto& [room, written] : {std::pair{25, 24}, std::pair{26, 26}}) {
    const Result cut = Check(sequence, room);  // бвгдежзи
    EXPECT_EQ(cut.returned, 0);
    EXPECT_EQ(cut.details, "Made of the sequence \"" + sequence.substr(0, written - 22)) << room;
    EXPECT_TRUE(cut.guardIntact);
  }
}

TEST_F(DictDll, InitReadsTheStoredSettings) {
  kvl::RegistryStore store(HKEY_CURRENT_USER);
  kvl::dict::DictSettings s;
  s.MinLength = 20;
  s.UseNames = false;
  ASSERT_TRUE(kvl::dict::SaveDictSettings(store, s));
  ASSERT_EQ(init_(), 0);
  const Result shortOne = Check("k#8Tq!vR2m@Zx5Lp");
  EXPECT_LT(shortOne.points, 60);
  EXPECT_NE(shortOne.details.find("Shorter than 20 characters"), std::string::npos)
      << shortOne.details;
  EXPECT_EQ(Check("jennifer").details.find("the name"), std::string::npos);
}

// Answers the settings dialog once it shows: clicks the check boxes given, then the button.
class SettingsUser {
 public:
  SettingsUser(std::vector<int> clicks, int button) {
    thread_ = std::thread([this, clicks, button] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (std::chrono::steady_clock::now() < deadline) {
        HWND dialog = ::FindWindowA("#32770", "Dictionary check settings");
        if (dialog != nullptr && ::IsWindowVisible(dialog)) {
          for (int id : clicks) ::SendMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
          ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
          answered_ = true;
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  ~SettingsUser() { thread_.join(); }
  bool Answered() {
    thread_.join();
    thread_ = std::thread([] {});
    return answered_;
  }

 private:
  std::thread thread_;
  std::atomic<bool> answered_ = false;
};

TEST_F(DictDll, SettingsAcceptedAreStoredAndCancelledAreNot) {
  kvl::RegistryStore store(HKEY_CURRENT_USER);
  {
    SettingsUser user({IDC_DICT_NAMES, IDC_DICT_WORDS}, IDOK);
    EXPECT_NE(setting_(nullptr), 0);
    EXPECT_TRUE(user.Answered());
  }
  kvl::dict::DictSettings expected;
  expected.UseNames = false;
  expected.UseWords = false;
  EXPECT_EQ(kvl::dict::LoadDictSettings(store), expected);
  {
    SettingsUser user({IDC_DICT_PASSWORDS}, IDCANCEL);
    EXPECT_EQ(setting_(nullptr), 0);
    EXPECT_TRUE(user.Answered());
  }
  EXPECT_EQ(kvl::dict::LoadDictSettings(store), expected);
}

}  // namespace
