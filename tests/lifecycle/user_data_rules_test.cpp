#include "lifecycle/user_data_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kvl {
namespace {

using P = UserDataProblem;

std::string Repeated(std::string_view text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}
const std::string kLong = Repeated("\xD0\x96", 128);
const std::string kLongest = Repeated("\xD0\x96", 127) + "x";

TEST(UserDataRules, NewDocumentChecksRunInOrder) {
  struct Case {
    const char *name, *password, *confirmation;
    P problem;
  };
  const Case cases[] = {
      {"Anna", "abcd", "abce", P::kPasswordsDiffer},
      {"", "abc", "abc", P::kNoName},  // the name comes before the length
      {"", "abc", "abd", P::kPasswordsDiffer},
      {"Anna", "abc", "abc", P::kTooShort},
      {"Anna", "abcd", "abcd", P::kNone},
      {" ", "abcd", "abcd", P::kNone},  // blanks are a name
      // 128 Cyrillic letters are 256 bytes of UTF-8: told, never cut into another password.
      {"Anna", kLong.c_str(), kLong.c_str(), P::kTooLong},
      {"Anna", kLongest.c_str(), kLongest.c_str(), P::kNone},
      {"Anna", "ABCD", "abcd", P::kPasswordsDiffer},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckNewDocument(c.name, c.password, c.confirmation), c.problem)
        << c.name << "/" << c.password << "/" << c.confirmation;
  }
}

TEST(UserDataRules, ChangePasswordChecksRunInOrder) {
  struct Case {
    const char *original, *password, *confirmation;
    P problem;
  };
  const Case cases[] = {
      {"old1", "newpw", "newpx", P::kPasswordsDiffer},
      {"wrong", "new", "new", P::kTooShort},  // length before the original
      {"wrong", "newpw", "newpw", P::kWrongOriginal},
      {"wrong", kLong.c_str(), kLong.c_str(), P::kTooLong},
      {"old1", "newpw", "newpw", P::kNone},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckNewPassword(c.original, c.password, c.confirmation, "old1"), c.problem)
        << c.original << "/" << c.password;
  }
  EXPECT_EQ(CheckUserName(""), P::kNoName);
  EXPECT_EQ(CheckUserName("x"), P::kNone);
}

}  // namespace
}  // namespace kvl
