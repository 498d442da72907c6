// The code page classic documents take from the system, and the system's own tables read as code
// pages: under Wine the tables of Windows itself.
#include <gtest/gtest.h>

#include "core/code_page.h"
#include "support/code_page_checks.h"

#ifdef _WIN32
#include "platform/win32/system_code_page.h"
#endif

namespace kvl {
namespace {

// Natively always, and on the Wine prefix, whose system locale is English.
TEST(SystemCodePage, ClassicDocumentsAreWindows1252Here) {
#ifdef _WIN32
  EXPECT_EQ(SystemLocaleAnsiCodePage(), 1252u);
#endif
  EXPECT_EQ(SystemCodePageTable(), nullptr);
  EXPECT_EQ(&ClassicCodePage(), &Windows1252());
  EXPECT_EQ(ClassicCodePage().Name(), "Windows-1252");
}

#ifdef _WIN32
std::unique_ptr<CodePage> WindowsPage(unsigned codePage) {
  const std::unique_ptr<CodePageTable> table = WindowsCodePageTable(codePage);
  return table ? ReadCodePage(*table) : nullptr;
}

// Our table of Windows-1252 is the system's, byte for byte, the five bytes it leaves undefined
// included.
TEST(WindowsPages, Windows1252IsTheSystems) {
  const auto system = WindowsPage(1252);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->Name(), "Windows-1252");
  for (int b = 0; b <= 0xFF; ++b) {
    const std::string byte(1, static_cast<char>(b));
    std::string theirs;
    std::string ours;
    system->ToUtf8(byte, theirs);
    Windows1252().ToUtf8(byte, ours);
    EXPECT_EQ(test::Hex(ours), test::Hex(theirs)) << b;
  }
  for (char32_t refused : {char32_t{0x0100}, char32_t{0x041F}, char32_t{0x1F600}}) {
    std::string bytes;
    EXPECT_EQ(system->FromUtf8(test::Utf8Of({&refused, 1}), bytes).status,
              TextConversion::kUnrepresentable);
  }
}

TEST(WindowsPages, Windows932ConvertsAsTheCases) {
  const auto page = WindowsPage(932);
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->Name(), "Windows-932");
  test::ExpectWindows932Cases(*page);
  EXPECT_GT(test::CharactersOf(*page).size(), 7000u);
}

TEST(WindowsPages, Windows932DocumentSavesTheBytesItOpened) {
  const auto page = WindowsPage(932);
  ASSERT_NE(page, nullptr);
  test::ExpectWindows932DocumentKeepsItsBytes(*page);
}

// Every ANSI page of Windows, single and double bytes: each byte and pair comes back.
TEST(WindowsPages, EveryAnsiPageKeepsEveryByte) {
  for (unsigned codePage : {874u, 932u, 936u, 949u, 950u, 1250u, 1251u, 1252u, 1253u, 1254u, 1255u,
                            1256u, 1257u, 1258u}) {
    SCOPED_TRACE(codePage);
    const auto page = WindowsPage(codePage);
    ASSERT_NE(page, nullptr);
    test::ExpectEveryByteComesBack(*page);
  }
}

// UTF-8 and GB18030 take more than two bytes a character: they are no page of classic documents.
TEST(WindowsPages, PagesOfLongerCharactersAreNone) {
  EXPECT_EQ(WindowsCodePageTable(65001), nullptr);
  EXPECT_EQ(WindowsCodePageTable(54936), nullptr);
}
#endif

}  // namespace
}  // namespace kvl
