/*
 * Table-driven checks of IniText lookups: each row gives ini text, a section and a key, and either
 * the value expected or nullopt when the key must be absent. The single test builds a fresh
 * IniText per row and compares Value() with the expectation, tagging any failure with the row's
 * label.
 */
#include "skins/ini_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kvl::skins {
namespace {

// One lookup case; expected is nullopt when the key must be reported absent, which differs from an
// empty string for a key whose value is empty.
struct Lookup {
  const char* what;
  std::string text;
  const char* section;
  const char* key;
  std::optional<std::string> expected;
};

// Longer than the 254-byte cap, so the row that uses it expects only the first 254 bytes back.
const std::string kLong(300, 'a');
std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}
// Prefixed with one 'a' this makes 255 bytes; cutting at 254 would split the last two-byte
// sequence, so that row expects 'a' plus 252 bytes, 253 in all.
const std::string kCyrillic = Repeated("\xD0\x96", 127);  // 254 bytes

// The last row expects bytes that are not valid UTF-8 to be read as Windows-1252 and handed back
// converted to UTF-8, one byte becoming two.
const Lookup kLookups[] = {
    {"plain key", "[General]\nMain=skin.bmp\n", "General", "Main", "skin.bmp"},
    {"names match without case", "[GENERAL]\nmAiN=skin.bmp\n", "general", "MAIN", "skin.bmp"},
    {"blanks around names and value", "  [ General ]  \n  Main   =  a b.bmp  \n", "General", "Main",
     "a b.bmp"},
    {"CR LF lines", "[Font]\r\nName=Tahoma\r\nSize=8\r\n", "Font", "Size", "8"},
    {"CR only lines", "[Font]\rName=Tahoma\rSize=9\r", "Font", "Size", "9"},
    {"last line without newline", "[Font]\nSize=8", "Font", "Size", "8"},
    {"editor's UTF-8 mark", "\xEF\xBB\xBF[Font]\nSize=8\n", "Font", "Size", "8"},
    {"double quotes dropped", "[Font]\nName=\"Tahoma \"\n", "Font", "Name", "Tahoma "},
    {"single quotes dropped", "[Font]\nName='Arial'\n", "Font", "Name", "Arial"},
    {"unmatched quote kept", "[Font]\nName=\"Arial\n", "Font", "Name", "\"Arial"},
    {"value keeps later '='", "[A]\nk=x=y\n", "A", "k", "x=y"},
    {"empty value is present", "[Font]\nName=\n", "Font", "Name", ""},
    {"first key wins", "[Font]\nName=One\nName=Two\n", "Font", "Name", "One"},
    {"only the first section of a name", "[Font]\nSize=8\n[Font]\nName=Two\n", "Font", "Name",
     std::nullopt},
    {"a key of another section", "[Font]\nName=A\n[Passlist]\nColor=1\n", "Font", "Color",
     std::nullopt},
    {"key before any section", "Name=A\n[Font]\n", "Font", "Name", std::nullopt},
    {"line without '='", "[Font]\nName\n", "Font", "Name", std::nullopt},
    {"comment line", "[Font]\n;Name=A\n", "Font", "Name", std::nullopt},
    {"'[' without ']' opens nothing", "[Font]\n[Broken\nName=A\n", "Font", "Name", "A"},
    {"missing section", "[Font]\nName=A\n", "General", "Name", std::nullopt},
    {"empty text", "", "General", "Main", std::nullopt},
    {"bytes that are no ini", std::string("\x00\xff[\x01=\n]=]\n", 10), "General", "Main",
     std::nullopt},
    {"value cut to 254 bytes", "[A]\nk=" + kLong + "\n", "A", "k", kLong.substr(0, 254)},
    {"value cut between characters", "[A]\nk=a" + kCyrillic + "\n", "A", "k",
     "a" + kCyrillic.substr(0, 252)},
    {"a UTF-8 file", "[General]\nMain=\xD1\x84\xD0\xBE\xD0\xBD.bmp\n", "General", "Main",
     "\xD1\x84\xD0\xBE\xD0\xBD.bmp"},
    {"an older file in Windows-1252", "[General]\nMain=caf\xE9.bmp\n", "General", "Main",
     "caf\xC3\xA9.bmp"},
};

TEST(IniText, LooksUpValuesByWindowsProfileRules) {
  for (const Lookup& l : kLookups) {
    SCOPED_TRACE(l.what);
    // A fresh IniText per row keeps the cases independent of each other.
    EXPECT_EQ(IniText(l.text).Value(l.section, l.key), l.expected);
  }
}

}  // namespace
}  // namespace kvl::skins
