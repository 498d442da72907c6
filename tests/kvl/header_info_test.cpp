#include "kvl/header_info.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/document_format.h"
#include "support/fake_services.h"

namespace kvl::cli {
namespace {

std::vector<std::uint8_t> Document(std::size_t hintLength, std::size_t nameLength, int items,
                                   bool needCheck) {
  TPassList list;
  list.MasterPassword = "secret";
  list.PassHint.assign(hintLength, 'h');
  list.UserName.assign(nameLength, 'n');
  list.NeedCheck = needCheck;
  for (int i = 0; i < items; ++i) {
    TPassItem item;
    item.Title = "t" + std::to_string(i);
    list.AddItem(item);
  }
  test::SeededRandom random;
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(EncodeDocument(list, random, bytes));
  return bytes;
}

// Offset of the count: 13 + hint length + name length.
std::size_t HeaderSize(std::size_t hintLength, std::size_t nameLength) {
  return 13 + hintLength + nameLength + 4;
}

TEST(HeaderSummary, ReadsCountAndCheckFlagWithoutThePassword) {
  struct Case {
    std::size_t hint, name;
    int items;
    bool needCheck;
  };
  const Case cases[] = {
      {0, 0, 0, false}, {5, 6, 21, true}, {255, 255, 3, false}, {0, 1, 300, true}};
  for (const Case& c : cases) {
    const auto bytes = Document(c.hint, c.name, c.items, c.needCheck);
    HeaderSummary summary;
    ASSERT_EQ(ReadHeaderSummary(bytes, summary), kOpenOk);
    EXPECT_EQ(summary.itemCount, c.items);
    EXPECT_EQ(summary.needCheck, c.needCheck);
    // The header alone is enough: no item is read.
    const std::size_t size = HeaderSize(c.hint, c.name);
    ASSERT_LE(size, kMaxHeaderSize);
    EXPECT_EQ(ReadHeaderSummary(std::span(bytes).first(size), summary), kOpenOk);
  }
}

TEST(HeaderSummary, RefusesEveryCutHeader) {
  const auto bytes = Document(7, 9, 2, true);
  for (std::size_t size = 0; size < HeaderSize(7, 9); ++size) {
    HeaderSummary summary;
    EXPECT_EQ(ReadHeaderSummary(std::span(bytes).first(size), summary), kOpenFormatError) << size;
  }
}

TEST(HeaderSummary, TellsVersionsAndDamage) {
  const auto good = Document(2, 3, 1, false);
  struct Case {
    std::size_t at;
    std::uint8_t value;
    int result;
  };
  const Case cases[] = {
      {0, 'k', kOpenFormatError},                // magic
      {4, 5, kOpenNewerVersion},                 // version
      {4, 3, kOpenOlderVersion},                 //
      {8, 2, kOpenFormatError},                  // check flag at 6 + hint length
      {13 + 2 + 3 - 1, 1, kOpenFormatError},     // reserved byte
      {13 + 2 + 3 + 3, 0x80, kOpenFormatError},  // a negative count
  };
  for (const Case& c : cases) {
    auto bytes = good;
    bytes[c.at] = c.value;
    HeaderSummary summary;
    EXPECT_EQ(ReadHeaderSummary(bytes, summary), c.result) << c.at;
  }
}

}  // namespace
}  // namespace kvl::cli
