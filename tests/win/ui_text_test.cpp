// Texts between UTF-8 and the A functions: the system page of older Windows (given here as the
// code page), the UTF-8 page the manifest sets, windows and the clipboard.
#include "win/ui_text.h"

#include <gtest/gtest.h>

#include "win/clipboard.h"

namespace kvl::win {
namespace {

constexpr char kCyrillic[] = "\xD0\x9F\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C";  // Пароль
constexpr char kJapanese[] = "\xE6\x97\xA5\xE6\x9C\xAC";                          // 日本
constexpr char kKey[] = "\xF0\x9F\x94\x91";                                       // U+1F511

// Each text as a system page holds it; a character the page lacks is "?", never a look-alike
// letter (U+0142 ł is not "l" in Windows-1252).
TEST(UiText, ConvertsToAndFromTheSystemPage) {
  struct Case {
    const char* name;
    std::string utf8;
    UINT codePage;
    std::string system;
    bool roundTrip;
  };
  const Case cases[] = {
      {"ASCII", "Mail 1", 1252, "Mail 1", true},
      {"Western", "caf\xC3\xA9", 1252, "caf\xE9", true},
      {"Cyrillic in its page", kCyrillic, 1251, "\xCF\xE0\xF0\xEE\xEB\xFC", true},
      {"Japanese in its page", kJapanese, 932, "\x93\xFA\x96\x7B", true},
      {"Cyrillic in a Western page", kCyrillic, 1252, "??????", false},
      {"no look-alike",
       "\xC5\x82"
       "ad",
       1252, "?ad", false},
      {"Hebrew in a Japanese page", "\xD7\x90", 932, "?", false},
      {"the manifest's page", std::string(kCyrillic) + kKey, CP_UTF8, std::string(kCyrillic) + kKey,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const UiText system(c.utf8, c.codePage);
    EXPECT_EQ(system.view(), c.system);
    EXPECT_EQ(FromUi(c.system, {}, c.codePage) == c.utf8, c.roundTrip);
  }
}

// A text shown in a page that lacks its characters and read back unchanged is the text shown; a
// text the user changed is what was typed.
TEST(UiText, ATextReadBackAsShownKeepsItsCharacters) {
  EXPECT_EQ(FromUi("??????", kCyrillic, 1252), kCyrillic);
  EXPECT_EQ(FromUi("??????x", kCyrillic, 1252), "??????x");
  EXPECT_EQ(FromUi("\xCF\xE0", kCyrillic, 1251), "\xD0\x9F\xD0\xB0");
  EXPECT_EQ(FromUi("", kCyrillic, 1252), "");
}

// Under the manifest every window takes and gives UTF-8 as it is, in every script.
TEST(UiText, WindowsHoldTextsInEveryScript) {
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 100, 20, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  for (const std::string& text : {std::string(kCyrillic), std::string(kJapanese),
                                  std::string("a") + kKey + "b", std::string()}) {
    WriteWindowText(edit, text);
    EXPECT_EQ(ReadWindowText(edit), text);
  }
  ::DestroyWindow(edit);
}

// The clipboard holds the text as Unicode, which every program reads as it was copied.
TEST(UiText, TheClipboardHoldsUnicodeText) {
  const std::string text = std::string(kCyrillic) + " " + kJapanese + kKey;
  ASSERT_TRUE(CopyToClipboard(nullptr, text, ClipboardContent::kOrdinary));
  ASSERT_TRUE(::OpenClipboard(nullptr));
  HANDLE data = ::GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(data, nullptr);
  const std::wstring wide(static_cast<const wchar_t*>(::GlobalLock(data)));
  ::GlobalUnlock(data);
  ::CloseClipboard();
  EXPECT_EQ(wide, L"\x041F\x0430\x0440\x043E\x043B\x044C \x65E5\x672C\xD83D\xDD11");
  EXPECT_EQ(PasteFromClipboard(nullptr), text);
}

}  // namespace
}  // namespace kvl::win
