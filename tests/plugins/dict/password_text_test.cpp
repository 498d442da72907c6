#include "plugins/dict/password_text.h"

#include <gtest/gtest.h>

namespace kvl::dict {
namespace {

TEST(DictPasswordText, OnePositionForEachCharacter) {
  const PasswordText text(
      "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"
      "b");  // a é 日 emoji b
  EXPECT_EQ(text.Characters(), U"a\u00E9\u65E5\U0001F600b");
  EXPECT_EQ(text.Narrow(), std::string_view("a\xE9\x80\x80"
                                            "b"));
  EXPECT_EQ(text.Utf8(1, 3), "\xC3\xA9\xE6\x97\xA5");
  EXPECT_EQ(text.Utf8(3, 5),
            "\xF0\x9F\x98\x80"
            "b");
  EXPECT_EQ(text.Part(2, 4).Characters(), U"\u65E5\U0001F600");
}

TEST(DictPasswordText, ReadsBytesOfNoUtf8AsWindows1252AndAtMost255Characters) {
  const PasswordText legacy("caf\xE9\x80");
  EXPECT_EQ(legacy.Characters(), U"caf\u00E9\u20AC");
  EXPECT_EQ(legacy.Utf8(0, legacy.size()), "caf\xC3\xA9\xE2\x82\xAC");

  // A password of a classic document takes up to 765 bytes of UTF-8 for its 255 characters; no
  // password is read past 255 characters.
  const std::string e = "\xC3\xA9";
  std::string classic;
  for (int k = 0; k < 255; ++k) classic += e;
  EXPECT_EQ(PasswordText(classic).size(), 255u);
  EXPECT_EQ(PasswordText(classic + e + "x").size(), 255u);
  EXPECT_EQ(PasswordText(classic + e).Utf8(0, 255), classic);
}

}  // namespace
}  // namespace kvl::dict
