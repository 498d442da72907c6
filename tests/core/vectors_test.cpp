// Documents that must always open as they did: ones written by an independent implementation of
// the file format, and one saved with password checking on.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "core/dates.h"
#include "core/pass_list.h"
#include "support/items.h"

namespace kvl {
namespace {

std::string Path(const std::string& name) {
  return std::string(KVL_TEST_DATA) + "/vectors/" + name;
}

struct Vector {
  const char* file;
  std::string password;
  const char* user;
  const char* hint;
  int items;
};

TEST(IndependentDocuments, OpenWithTheirPasswords) {
  const Vector vectors[] = {
      {"block_sizes.kvl", "Kx9#q", "Blocks", "T=0..1020", 8},
      {"title_order.kvl", "z7\xC3\xA4", "Sorter", "order", 21},
  };
  for (const Vector& v : vectors) {
    SCOPED_TRACE(v.file);
    EXPECT_EQ(TPassList::GetUserName(Path(v.file)), v.user);
    EXPECT_EQ(TPassList::GetPassHint(Path(v.file)), v.hint);
    TPassList list;
    list.MasterPassword = v.password;
    ASSERT_EQ(list.OpenFile(Path(v.file)), kOpenOk);
    EXPECT_EQ(list.ItemCount(), v.items);
    EXPECT_FALSE(list.NeedCheck);
    for (int i = 1; i <= list.ItemCount(); ++i) {
      EXPECT_EQ(list.GetItem(i)->Modified, EncodeDate(2024, 5, 17));
      if (i > 1) {
        EXPECT_FALSE(TitleLess(list.GetItem(i)->Title, list.GetItem(i - 1)->Title));
      }
    }
  }
}

TEST(IndependentDocuments, BlockSizesComeBackWhole) {
  TPassList list;
  list.MasterPassword = "Kx9#q";
  ASSERT_EQ(list.OpenFile(Path("block_sizes.kvl")), kOpenOk);
  // The longest item fills all four texts to 255 bytes: 1020 bytes over 29 blocks.
  const TPassItem* longest = nullptr;
  for (int i = 1; i <= list.ItemCount(); ++i) {
    const TPassItem* it = list.GetItem(i);
    if (it->Title.size() == 255) longest = it;
  }
  ASSERT_NE(longest, nullptr);
  EXPECT_EQ(longest->User.size() + longest->Password.size() + longest->Comment.size(), 765u);
}

// A document saved with password checking on: its right password opens it, every near miss is
// refused before any item is read.
TEST(CheckedDocument, OpensWithItsPasswordOnly) {
  const std::string file = std::string(KVL_TEST_DATA) + "/check_words/checked.kvl";
  const std::string password = "Gr\xC3\xBCn-9 pass";
  TPassList list;
  list.MasterPassword = password;
  ASSERT_EQ(list.OpenFile(file), kOpenOk);
  EXPECT_TRUE(list.NeedCheck);
  EXPECT_EQ(list.UserName, "Checker");
  EXPECT_EQ(list.PassHint, "golden words");
  const std::vector<TPassItem> expected = {
      test::MakeItem("Bank", "ann", "s3cret!", "checking account", EncodeDate(2023, 11, 5)),
      test::MakeItem("Mail", "ann@example.org", "m41l-Pw", "", EncodeDate(2024, 2, 29)),
      test::MakeItem("\xC3\x84rzte", "A. Nn", "x", "with a byte above 127", EncodeDate(2020, 1, 1)),
  };
  ASSERT_EQ(list.ItemCount(), static_cast<int>(expected.size()));
  for (int i = 1; i <= list.ItemCount(); ++i) EXPECT_EQ(*list.GetItem(i), expected[i - 1]) << i;

  const std::string wrong[] = {
      "Gr\xC3\xBCn-9 Pass",  "Gr\xC3\x9Cn-9 pass", "Grun-9 pass",    "Gr\xC3\xBCn-9 pas",
      "Gr\xC3\xBCn-9 pass ", "rG\xC3\xBCn-9 pass", "Gr\xC3\xBCn-8 pass", "",
  };
  for (const std::string& w : wrong) {
    TPassList other;
    other.MasterPassword = w;
    EXPECT_EQ(other.OpenFile(file), kOpenWrongPassword) << w;
  }
}

}  // namespace
}  // namespace kvl
