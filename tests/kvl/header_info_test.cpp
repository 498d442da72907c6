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

// The summary answers as opening the document does: a cut file gets the open's result, and a
// count of 0 or below is a document without items.
TEST(HeaderSummary, AgreesWithOpeningTheDocument) {
  const auto good = Document(2, 3, 1, false);
  for (std::uint8_t version : {std::uint8_t{3}, std::uint8_t{4}, std::uint8_t{6}}) {
    auto bytes = good;
    bytes[4] = version;
    for (std::size_t size = 0; size <= 6; ++size) {
      const auto cut = std::span<const std::uint8_t>(bytes).first(size);
      TPassList list;
      list.MasterPassword = "secret";
      HeaderSummary summary;
      EXPECT_EQ(ReadHeaderSummary(cut, summary), DecodeDocument(cut, list))
          << int{version} << " " << size;
    }
  }
  const std::size_t countAt = 13 + 2 + 3;
  for (std::uint8_t top : {std::uint8_t{0x80}, std::uint8_t{0xFF}}) {
    auto bytes = good;
    bytes[countAt + 3] = top;
    HeaderSummary summary;
    ASSERT_EQ(ReadHeaderSummary(bytes, summary), kOpenOk) << int{top};
    EXPECT_EQ(summary.itemCount, 0);
  }
}

TEST(HeaderSummary, RefusesEveryCutHeader) {
  const auto bytes = Document(7, 9, 2, true);
  for (std::size_t size = 0; size < HeaderSize(7, 9); ++size) {
    HeaderSummary summary;
    EXPECT_EQ(ReadHeaderSummary(std::span(bytes).first(size), summary), kOpenFormatError) << size;
  }
}

// Item dates and lengths are plain: a file cut inside its items is damaged without the password,
// as opening it finds.
TEST(HeaderSummary, ItemRecordsFitOnlyTheWholeFile) {
  const auto bytes = Document(4, 4, 5, true);
  HeaderSummary summary;
  ASSERT_EQ(ReadHeaderSummary(bytes, summary), kOpenOk);
  EXPECT_TRUE(ItemRecordsFit(bytes, summary));
  for (std::size_t size = HeaderSize(4, 4); size < bytes.size(); ++size) {
    const auto cut = std::span<const std::uint8_t>(bytes).first(size);
    TPassList list;
    list.MasterPassword = "secret";
    ASSERT_EQ(DecodeDocument(cut, list), kOpenFormatError) << size;
    EXPECT_FALSE(ItemRecordsFit(cut, summary)) << size;
  }
  auto badDate = bytes;
  badDate[HeaderSize(4, 4) + 2] = 13;  // the first item's month
  EXPECT_FALSE(ItemRecordsFit(badDate, summary));
}

TEST(HeaderSummary, TellsVersionsAndDamage) {
  const auto good = Document(2, 3, 1, false);
  struct Case {
    std::size_t at;
    std::uint8_t value;
    int result;
  };
  const Case cases[] = {
      {0, 'k', kOpenFormatError},             // magic
      {4, 7, kOpenNewerVersion},              // version
      {4, 3, kOpenOlderVersion},              //
      {8, 2, kOpenFormatError},               // check flag at 6 + hint length
      {13 + 2 + 3 - 1, 1, kOpenFormatError},  // reserved byte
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
