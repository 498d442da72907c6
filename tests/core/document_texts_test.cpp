// Texts in every script: UTF-8 in the list, the classic code page's bytes in a classic document
// (and in a strong one of version 5), UTF-8 in a strong one of version 6.
#include "core/document_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <set>
#include <vector>

#include "core/code_page.h"
#include "core/crypto/aead.h"
#include "core/crypto/argon2.h"
#include "core/crypto/blake2b.h"
#include "core/dates.h"
#include "core/document_format.h"
#include "core/services.h"
#include "support/fake_services.h"
#include "support/items.h"

namespace kvl {
namespace {

using test::MemoryFileSystem;
using test::SeededRandom;

// Argon2 passes, memory in KiB and lanes, in the order HandMadeStrong writes them; every list
// built by ListOf uses these as StrongCosts.
constexpr crypto::Argon2Costs kCheap = {1, 8, 1};
const std::string kBank = "\xE9\x8A\x80\xE8\xA1\x8C";                           // 銀行
const std::string kHello = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
const std::string kSmile = "\xF0\x9F\x98\x80";  // an emoji, past U+FFFF
const std::string kGruen = "Gr\xC3\xBCn-9";     // Grün-9

// Builds a list in the given format with a fixed header and a checked master password, moving the
// items in in the given order.
TPassList ListOf(DocumentFormat format, std::vector<TPassItem> items) {
  TPassList list;
  list.UserName = "Owner";
  list.PassHint = "hint";
  list.MasterPassword = "pass word";
  list.NeedCheck = true;
  list.Format = format;
  list.StrongCosts = kCheap;
  for (TPassItem& item : items) list.AddItem(std::move(item));
  return list;
}

TEST(ClassicTexts, EveryByteComesBackAndSavesToTheSameFile) {
  std::vector<TPassItem> items;
  for (int b = 0x20; b <= 0xFF; ++b) {
    // Titles distinct in title order, so that the list's order, which the save's shuffle starts
    // from, is the same after opening.
    const std::string text = BytesToUtf8(std::string(1, static_cast<char>(b)));
    items.push_back(
        test::MakeItem(text + std::to_string(b), text, text, text, EncodeDate(2024, 1, 2)));
  }
  TPassList list = ListOf(DocumentFormat::kClassic, items);
  list.MasterPassword = kGruen;
  MemoryFileSystem fs;
  SeededRandom first(7);
  ASSERT_EQ(list.SaveFile("c.kvl", fs, first), 0);
  // Keeps a copy of the saved bytes to compare with the second save.
  const std::vector<std::uint8_t> written = fs.files["c.kvl"];
  // One byte a text in the file: the code page's, not UTF-8.
  const std::size_t recordsAt = 17 + 4 + 5;  // hint "hint", user "Owner"
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Each record is 44 bytes, 8 plus one 36-byte block, with the four field lengths at record
    // bytes 4 to 7.
    const std::uint8_t* lengths = &written[recordsAt + i * 44 + 4];
    ASSERT_LE(lengths[0], 4) << i;  // the records go out shuffled: "x" and 2 or 3 digits
    // User, password and comment are stored as one byte each, even where the list holds two or
    // more bytes of UTF-8.
    for (int f = 1; f < 4; ++f) ASSERT_EQ(lengths[f], 1) << i;
  }

  TPassList back;
  back.MasterPassword = kGruen;
  ASSERT_EQ(back.OpenFile("c.kvl", fs), kOpenOk);
  // Titles equal in title order ("a", "A") may come back in either order.
  std::multiset<std::string> titles;
  for (int i = 1; i <= back.ItemCount(); ++i) {
    const TPassItem& item = *back.GetItem(i);
    // The title is the text plus digits, and the other three fields are the text alone.
    EXPECT_TRUE(item.Title.starts_with(item.User) && item.Password == item.User &&
                item.Comment == item.User);
    titles.insert(item.Title);
  }
  std::multiset<std::string> expected;
  for (const TPassItem& item : items) expected.insert(item.Title);
  EXPECT_EQ(titles, expected);
  SeededRandom again(7);
  // After opening, the same seed gives the same random draws, so the new file must match the first
  // save byte for byte.
  ASSERT_EQ(back.SaveFile("c.kvl", fs, again), 0);
  EXPECT_EQ(fs.files["c.kvl"], written);
}

TEST(DocumentTexts, SavesRefuseWhatTheDocumentCannotStore) {
  // Appends whole copies of kBank, 6 bytes each, until the text is longer than kShortTextMax.
  const std::string tooLong = [] {
    std::string text;
    while (text.size() <= kShortTextMax) text += kBank;
    return text;
  }();
  struct Case {
    const char* name;
    DocumentFormat format;
    TextField field;
    std::string text;
    TextRefusal::Reason reason;
    char32_t codePoint;
  };
  const DocumentFormat classic = DocumentFormat::kClassic;
  const DocumentFormat strong = DocumentFormat::kStrong;
  const Case cases[] = {
      {"classic title", classic, TextField::kTitle, kBank, TextRefusal::kNotInCodePage, 0x9280},
      {"classic user", classic, TextField::kUser, "a" + kHello, TextRefusal::kNotInCodePage,
       0x041F},
      {"classic password", classic, TextField::kPassword, kSmile, TextRefusal::kNotInCodePage,
       0x1F600},
      {"classic comment", classic, TextField::kComment, "\xC3", TextRefusal::kInvalidUtf8, 0},
      {"classic user name", classic, TextField::kUserName, kBank, TextRefusal::kNotInCodePage,
       0x9280},
      {"classic hint", classic, TextField::kPassHint, kBank, TextRefusal::kNotInCodePage, 0x9280},
      {"classic master password", classic, TextField::kMasterPassword, "pw" + kBank,
       TextRefusal::kNotInCodePage, 0x9280},
      {"strong title too long", strong, TextField::kTitle, tooLong, TextRefusal::kTooLong, 0},
      {"strong hint too long", strong, TextField::kPassHint, tooLong, TextRefusal::kTooLong, 0},
      {"strong comment not UTF-8", strong, TextField::kComment, "\xE4", TextRefusal::kInvalidUtf8,
       0},
      {"strong title in any script", strong, TextField::kTitle, kBank + kHello + kSmile,
       TextRefusal::kNone, 0},
      {"strong title of 255 bytes", strong, TextField::kTitle, std::string(255, 'x'),
       TextRefusal::kNone, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TPassItem item = test::MakeItem("first", "u", "p", "c", EncodeDate(2024, 1, 2));
    // Two items titled "first" come before a third, titled "second", that carries the tested text,
    // so the refusal must name the third item.
    TPassList list = ListOf(c.format, {item, item});
    switch (c.field) {
      case TextField::kUserName: list.UserName = c.text; break;
      case TextField::kPassHint: list.PassHint = c.text; break;
      case TextField::kMasterPassword: list.MasterPassword = c.text; break;
      default: {
        // The item fields are indexed by TextField's value, from title as 0 to comment as 3.
        std::string* texts[] = {&item.Title, &item.User, &item.Password, &item.Comment};
        item.Title = "second";
        *texts[static_cast<int>(c.field)] = c.text;
        list.AddItem(item);
      }
    }
    // Reports the refused field, the item and the refused code point. For "a" + kHello the code
    // point is U+041F, because "a" is accepted.
    const TextRefusal refusal =
        FindRefusedText(list.Header(), list.MasterPassword, TPassList::Items(list));
    EXPECT_EQ(refusal.reason, c.reason);
    MemoryFileSystem fs;
    SeededRandom random;
    // Accepted texts must also save.
    if (c.reason == TextRefusal::kNone) {
      EXPECT_EQ(list.SaveFile("d.kvl", fs, random), 0);
      continue;
    }
    EXPECT_EQ(refusal.field, c.field);
    // Invalid UTF-8 and text that is too long carry code point 0.
    EXPECT_EQ(refusal.codePoint, c.codePoint);
    // Only the item fields name an item; header fields and the master password do not.
    if (c.field <= TextField::kComment) {
      EXPECT_EQ(TPassList::Items(list).Item(refusal.item).Title, item.Title);
    }
    // A refused save returns TextRejectedError and leaves no file behind.
    EXPECT_EQ(list.SaveFile("d.kvl", fs, random), TextRejectedError());
    EXPECT_FALSE(fs.FileExists("d.kvl"));
  }
}

TEST(StrongTexts, AnyScriptComesBackFromVersion6) {
  TPassList list =
      ListOf(DocumentFormat::kStrong,
             {test::MakeItem(kBank, kHello, kSmile, "\xCE\xB1 \xD8\xB3", EncodeDate(2024, 1, 2)),
              test::MakeItem(kHello, kBank, "p", kSmile, EncodeDate(2024, 1, 3))});
  list.UserName = kHello;
  list.PassHint = kBank;
  list.MasterPassword = kHello + kSmile;
  MemoryFileSystem fs;
  SeededRandom random;
  ASSERT_EQ(list.SaveFile("s.kvl", fs, random), 0);
  // The strong save writes kStrongDocumentVersion at byte 4.
  EXPECT_EQ(fs.files["s.kvl"][4], kStrongDocumentVersion);
  EXPECT_EQ(TPassList::GetUserName("s.kvl", fs), kHello);
  EXPECT_EQ(TPassList::GetPassHint("s.kvl", fs), kBank);
  TPassList back;
  back.MasterPassword = kHello + kSmile;
  ASSERT_EQ(back.OpenFile("s.kvl", fs), kOpenOk);
  ASSERT_EQ(back.ItemCount(), 2);
  // The items come back in the order they were saved.
  for (int i = 1; i <= 2; ++i) EXPECT_EQ(*back.GetItem(i), *list.GetItem(i));
}

// A strong document as the writer of version 5 made it, texts and password in Windows-1252 bytes,
// or one marked version 6 with the bytes given: the layout of docs/document-format.md.
std::vector<std::uint8_t> HandMadeStrong(std::uint8_t version, std::string_view key,
                                         std::string_view title, std::string_view name) {
  std::vector<std::uint8_t> file = {'K', 'V', 'L', '!', version};
  // Writes a length byte, then each byte XOR that length, so "hint" is stored as 4 followed by 'h'
  // ^ 4 and so on.
  auto masked = [&file](std::string_view text) {
    file.push_back(static_cast<std::uint8_t>(text.size()));
    for (char c : text) file.push_back(static_cast<std::uint8_t>(c) ^ text.size());
  };
  // Appends a 32-bit value, low byte first.
  auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  masked("hint");
  masked(name);
  file.push_back(1);  // Argon2id
  put32(file, kCheap.passes);
  put32(file, kCheap.memoryKiB);
  file.push_back(static_cast<std::uint8_t>(kCheap.lanes));
  // The fixed salt and nonce make every call with the same arguments produce the same file.
  const std::array<std::uint8_t, 16> salt = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const std::array<std::uint8_t, 12> nonce = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2};
  file.insert(file.end(), salt.begin(), salt.end());
  file.push_back(1);  // AES-256-GCM
  file.insert(file.end(), nonce.begin(), nonce.end());
  // Argon2id of the key yields 48 bytes: the first 32 seal the content, and the last 16 are stored
  // in the header.
  std::array<std::uint8_t, 48> derived{};
  EXPECT_EQ(crypto::Argon2(crypto::Argon2Type::kId, kCheap,
                           {reinterpret_cast<const std::uint8_t*>(key.data()), key.size()}, salt,
                           {}, {}, derived),
            crypto::Argon2Result::kOk);
  file.insert(file.end(), derived.begin() + 32, derived.end());
  std::array<std::uint8_t, 16> sum{};
  // A 16-byte BLAKE2b of every header byte written so far follows the stored 16 bytes.
  crypto::Blake2bDigest(file, sum.data(), sum.size());
  file.insert(file.end(), sum.begin(), sum.end());

  std::vector<std::uint8_t> content = {1};
  put32(content, 1);
  // The year is stored low byte first, so 0x07E8 is 2024.
  content.insert(content.end(), {0xE8, 0x07, 5, 17});  // 2024-05-17
  // These are the length bytes of title, user, password and comment: the user and password take
  // one byte each, and the comment is empty.
  content.insert(content.end(), {static_cast<std::uint8_t>(title.size()), 1, 1, 0});
  content.insert(content.end(), title.begin(), title.end());
  content.insert(content.end(), {'u', 'p'});
  // Pads the content with zeros up to 256 bytes before sealing.
  content.resize(256, 0);
  std::vector<std::uint8_t> sealed;
  // Seals with the first 32 derived bytes and the nonce, passing the header bytes along with the
  // content.
  EXPECT_TRUE(
      crypto::SystemCipher().Seal(std::span(derived).first<32>(), nonce, file, content, sealed));
  file.insert(file.end(), sealed.begin(), sealed.end());
  return file;
}

TEST(StrongTexts, Version5KeepsItsMeaningAndVersion6MustBeUtf8) {
  struct Case {
    const char* name;
    std::uint8_t version;
    std::string key, title, userName;  // as stored
    int result;
    std::string title8, userName8;  // as read
  };
  // Version 5 stores Windows-1252, so \xC4 reads as Ä and \x80 as €. The password typed in UTF-8
  // must still match key bytes stored in 1252.
  const Case cases[] = {
      {"version 5 in Windows-1252", 5, "Gr\xFCn-9", "\xC4rzte \x80", "J\xF6rg", kOpenOk,
       "\xC3\x84rzte \xE2\x82\xAC", "J\xC3\xB6rg"},
      {"version 6 in UTF-8", 6, kGruen, kBank, kHello, kOpenOk, kBank, kHello},
      {"version 6 title not UTF-8", 6, kGruen, "\xC4rzte", "Ann", kOpenFormatError, "", "Ann"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem fs;
    fs.files["d.kvl"] = HandMadeStrong(c.version, c.key, c.title, c.userName);
    // The header reads even when the content fails, so GetUserName gives "Ann" for the version 6
    // file with the bad title; names come back as UTF-8 in every case.
    EXPECT_EQ(TPassList::GetUserName("d.kvl", fs), c.userName8);
    TPassList list;
    list.MasterPassword = kGruen;  // typed as UTF-8 whatever the version
    ASSERT_EQ(list.OpenFile("d.kvl", fs), c.result);
    if (c.result != kOpenOk) continue;
    EXPECT_EQ(list.UserName, c.userName8);
    EXPECT_EQ(list.GetItem(1)->Title, c.title8);
    // Saved again it becomes version 6, and still opens with the same password.
    SeededRandom random;
    ASSERT_EQ(list.SaveFile("d.kvl", fs, random), 0);
    EXPECT_EQ(fs.files["d.kvl"][4], kStrongDocumentVersion);
    TPassList back;
    back.MasterPassword = kGruen;
    ASSERT_EQ(back.OpenFile("d.kvl", fs), kOpenOk);
    EXPECT_EQ(back.GetItem(1)->Title, c.title8);
  }
}

}  // namespace
}  // namespace kvl
