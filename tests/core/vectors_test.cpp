// Documents written by an independent implementation of the file format.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "core/dates.h"
#include "core/pass_list.h"

namespace kvl {
namespace {

std::string Path(const std::string& name) { return std::string(KVL_TEST_DATA) + "/vectors/" + name; }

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
      {"title_order.kvl", "z7\xE4", "Sorter", "order", 21},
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

}  // namespace
}  // namespace kvl
