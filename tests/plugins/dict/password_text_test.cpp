#include "plugins/dict/password_text.h"

#include <gtest/gtest.h>

namespace kvl::dict {
namespace {

TEST(DictPasswordText, OnePositionForEachCharacter) {
  const PasswordText owner(
      "a\xC3\xA9\xE6\x97\xA5\xF0\x9F\x98\x80"
      "b");  // a é 日 emoji b
  const PasswordView text = owner.View();
  EXPECT_EQ(text.Characters(), U"a\u00E9\u65E5\U0001F600b");
  EXPECT_EQ(text.Narrow(), std::string_view("a\xE9\x80\x80"
                                            "b"));
  EXPECT_EQ(text.Utf8(1, 3), "\xC3\xA9\xE6\x97\xA5");
  EXPECT_EQ(text.Utf8(3, 5),
            "\xF0\x9F\x98\x80"
            "b");
  EXPECT_FALSE(text.NarrowIsExact());
  const PasswordView part = text.Part(2, 4);
  EXPECT_EQ(part.Characters(), U"\u65E5\U0001F600");
  EXPECT_EQ(part.Utf8(0, 2), "\xE6\x97\xA5\xF0\x9F\x98\x80");
}

TEST(DictPasswordText, ReadsBytesOfNoUtf8AsWindows1252AndAtMost255Characters) {
  const PasswordText owner("caf\xE9\x80");
  const PasswordView legacy = owner.View();
  EXPECT_EQ(legacy.Characters(), U"caf\u00E9\u20AC");
  EXPECT_EQ(legacy.Utf8(0, legacy.size()), "caf\xC3\xA9\xE2\x82\xAC");
  EXPECT_FALSE(legacy.NarrowIsExact());  // the euro sign is U+20AC

  // A password of a classic document takes up to 765 bytes of UTF-8 for its 255 characters; no
  // password is read past 255 characters.
  const std::string e = "\xC3\xA9";
  std::string classic;
  for (int k = 0; k < 255; ++k) classic += e;
  EXPECT_EQ(PasswordText(classic).size(), 255u);
  EXPECT_EQ(PasswordText(classic + e + "x").size(), 255u);
  EXPECT_EQ(PasswordText(classic + e).View().Utf8(0, 255), classic);
  EXPECT_TRUE(PasswordText(classic).View().NarrowIsExact());
}

}  // namespace
}  // namespace kvl::dict
