/*
 * Tests the classic document format through TPassList, using an in-memory file system and seeded
 * randomness. It covers the 6×6 grille derived from the master password, the two 16-bit check
 * words in the header, and the byte layout of the header and records. It also covers what OpenFile
 * returns for wrong passwords and for foreign, missing and other-version files. Most tests save a
 * list, inspect or alter the stored bytes, then open them into a fresh TPassList with the same
 * master password and compare the contents.
 */
#include "core/document_format.h"

#include <gtest/gtest.h>

#include <set>

#include "core/code_page.h"
#include "core/dates.h"
#include "support/fake_services.h"

namespace kvl {
namespace {

using test::MemoryFileSystem;
using test::SeededRandom;

// Returns the indices 0 to 35 of the grille's open cells, row by row, in ascending order.
std::vector<int> Holes(const Grille& g) {
  std::vector<int> holes;
  for (int i = 0; i < 36; ++i) {
    if (g[i]) holes.push_back(i);
  }
  return holes;
}

// Cell index (0-based) of 1-based row and column.
int Cell(int r, int c) {
  return (r - 1) * 6 + (c - 1);
}

TEST(Grille, FourTurnsCoverEveryCellOnce) {
  SeededRandom random(7);
  for (int n = 0; n < 2000; ++n) {
    std::uint8_t len = 0;
    random.Fill(&len, 1);
    // Passwords are 2 to 41 random bytes, and any byte value, zero included, can occur.
    std::string password(2 + len % 40, '\0');
    random.Fill(reinterpret_cast<std::uint8_t*>(password.data()), password.size());
    Grille g = DeriveGrille(password);
    ASSERT_EQ(Holes(g).size(), 9u);
    std::set<int> covered;
    for (int turn = 0; turn < 4; ++turn) {
      for (int cell : Holes(g)) covered.insert(cell);
      Grille turned{};
      for (int r = 0; r < 6; ++r) {
        // This is a quarter turn: the cell at row r, column c moves to row c, column 5 - r, so
        // cell (0,0) goes to (0,5).
        for (int c = 0; c < 6; ++c) turned[c * 6 + 5 - r] = g[r * 6 + c];
      }
      g = turned;
    }
    // Nine holes over four turns can only reach all 36 cells if no cell is ever open twice.
    ASSERT_EQ(covered.size(), 36u);
  }
}

TEST(Grille, SelectorValuesOfAFourBytePassword) {
  // s = 10, 30, 15, 14: g1 = |s1-s3| = 5, g2 = |s1-s4| + |s2-s3| = 19, g3 = |s2-s4| = 16,
  // g4 = |s3-s4| = 1, g5 = 0, g6 = g1 = 5.
  const Grille g = DeriveGrille(std::string{10, 30, 15, 14});
  // (1,1) g=5: 5 mod 4 = 1 -> (7-1, 1) = (6,1).
  // (1,2) g=19: 3 -> (1, 7-2) = (1,5); (19 div 4) mod 4 = 0 -> (1,2).
  // (1,3) g=16: 0 -> (3,1); 16 div 4 = 4, mod 4 = 0 -> (1,3).
  // (2,2) g=1: 1 -> (7-2, 2) = (5,2).
  // (2,3) g=0: 0 -> (3,2); 0 -> (2,3).
  // (3,3) g=5: 1 -> (7-3, 3) = (4,3).
  const std::vector<int> expected = {Cell(1, 2), Cell(1, 3), Cell(1, 5), Cell(2, 3), Cell(3, 1),
                                     Cell(3, 2), Cell(4, 3), Cell(5, 2), Cell(6, 1)};
  EXPECT_EQ(Holes(g), expected);
}

TEST(CheckWords, DependOnEveryByteAndItsPlace) {
  // Changing only the last byte must change the word.
  EXPECT_NE(CheckWordA("abcd"), CheckWordA("abce"));
  EXPECT_EQ(CheckWordA("abcd"), CheckWordA("dcba"));  // a plain sum of weights
  EXPECT_NE(CheckWordB("abcd"), CheckWordB("dcba"));  // weighted by place
}

// Fixed forever: every document saved with password checking carries these words, so a changed
// weight or multiplier would refuse every user's right password. The bytes 0 to 254 in both
// orders use every weight but one, at every place; byte 255 alone uses the last.
TEST(CheckWords, KeepTheirValuesForever) {
  std::string up, down;
  for (int b = 0; b < 255; ++b) up.push_back(static_cast<char>(b));
  for (int b = 255; b > 0; --b) down.push_back(static_cast<char>(b));
  struct Case {
    std::string password;
    std::uint16_t a, b;
  };
  const Case cases[] = {
      {"pass", 0xB411, 0xAA77},
      {"master-pw", 0xA147, 0xCD8D},
      {std::string("p\xE4\0\xFF\x80", 5), 0xE5D3, 0x05E1},
      {"\xFF", 0x0607, 0x81E9},
      {up, 0x6F27, 0xFF55},
      {down, 0xF02B, 0xA401},
  };
  for (const Case& c : cases) {
    // Only the first 12 bytes appear in a failure message, because up and down are 255 bytes long.
    SCOPED_TRACE(c.password.substr(0, 12));
    EXPECT_EQ(CheckWordA(c.password), c.a);
    EXPECT_EQ(CheckWordB(c.password), c.b);
  }
}

TPassList SampleList() {
  TPassList list;
  list.UserName = "Owner";
  list.MasterPassword = "master-pw";
  list.PassHint = "the usual";
  list.NeedCheck = true;
  const double day = EncodeDate(2024, 2, 29) + 0.5;  // the time of day is not stored
  // The titles include two that differ only in case, an empty one and a non-ASCII UTF-8 one; every
  // password is 40 bytes.
  for (const char* title : {"mail", "Bank", "bank", "", "\xC3\xA9t\xC3\xA9"}) {
    TPassItem item;
    item.Title = title;
    item.User = std::string("user of ") + title;
    item.Password = std::string(40, 'p');
    item.Comment = "c";
    item.Modified = day;
    list.AddItem(item);
  }
  return list;
}

// Compares the header fields, then the items as multisets of one key per item, because item order
// is not compared. Only the calendar date of Modified counts, so 2024-02-29 becomes 20240229.
void ExpectSameContent(const TPassList& a, const TPassList& b) {
  EXPECT_EQ(a.UserName, b.UserName);
  EXPECT_EQ(a.PassHint, b.PassHint);
  EXPECT_EQ(a.NeedCheck, b.NeedCheck);
  ASSERT_EQ(a.ItemCount(), b.ItemCount());
  std::multiset<std::string> itemsA, itemsB;
  for (int i = 1; i <= a.ItemCount(); ++i) {
    for (const auto* list : {&a, &b}) {
      const TPassItem& it = *list->GetItem(i);
      const CalendarDate d = DecodeDate(it.Modified);
      (list == &a ? itemsA : itemsB)
          .insert(it.Title + '|' + it.User + '|' + it.Password + '|' + it.Comment + '|' +
                  std::to_string(d.Year * 10000 + d.Month * 100 + d.Day));
    }
  }
  EXPECT_EQ(itemsA, itemsB);
}

TEST(DocumentFile, SaveAndOpenRoundTrip) {
  for (bool needCheck : {true, false}) {
    MemoryFileSystem fs;
    SeededRandom random;
    TPassList list = SampleList();
    list.NeedCheck = needCheck;
    ASSERT_EQ(list.SaveFile("doc.kvl", fs, random), 0);

    TPassList back;
    // A fresh list needs its master password set before OpenFile can read the items.
    back.MasterPassword = "master-pw";
    ASSERT_EQ(back.OpenFile("doc.kvl", fs), kOpenOk);
    ExpectSameContent(list, back);
    // The half day added in SampleList is dropped, so Modified comes back as the whole day number.
    EXPECT_EQ(back.GetItem(1)->Modified, EncodeDate(2024, 2, 29));
    // The safe status reads back as a default TSafeStatus.
    EXPECT_EQ(*back.GetSafeStatus(1), TSafeStatus{});
    // The static header readers take no password.
    EXPECT_EQ(TPassList::GetUserName("doc.kvl", fs), "Owner");
    EXPECT_EQ(TPassList::GetPassHint("doc.kvl", fs), "the usual");
  }
}

TEST(DocumentFile, EverySaveLooksDifferentButReadsTheSame) {
  MemoryFileSystem fs;
  SeededRandom random;
  TPassList list = SampleList();
  ASSERT_EQ(list.SaveFile("a.kvl", fs, random), 0);
  ASSERT_EQ(list.SaveFile("b.kvl", fs, random), 0);
  // Both saves draw from the same generator, which has moved on after the first save, so the bytes
  // differ even though each file opens to the same content.
  EXPECT_NE(fs.files["a.kvl"], fs.files["b.kvl"]);
  for (const char* name : {"a.kvl", "b.kvl"}) {
    TPassList back;
    back.MasterPassword = list.MasterPassword;
    ASSERT_EQ(back.OpenFile(name, fs), kOpenOk);
    ExpectSameContent(list, back);
  }
}

TEST(DocumentFile, HeaderLayout) {
  MemoryFileSystem fs;
  SeededRandom random;
  TPassList list;
  list.UserName = std::string(255, 'u');
  list.PassHint = "";
  list.MasterPassword = "abcd";
  list.NeedCheck = true;
  ASSERT_EQ(list.SaveFile("d.kvl", fs, random), 0);
  // The 17 fixed bytes are the magic and version (5), hint length, check flag, two check words
  // (4), user-name length, a reserved byte and a 4-byte item count. After them come the 255
  // user-name bytes, and there are no hint bytes.
  const auto& f = fs.files["d.kvl"];
  // No items: the file ends right after the item count.
  ASSERT_EQ(f.size(), 17u + 0 + 255);
  // Byte 4 holds the version, here 4 for the classic format.
  EXPECT_EQ(std::string(f.begin(), f.begin() + 5), std::string("KVL!\x04", 5));
  EXPECT_EQ(f[5], 0);  // no hint
  EXPECT_EQ(f[6], 1);  // check flag
  // Check words are stored low byte first.
  EXPECT_EQ(f[7] | f[8] << 8, CheckWordA("abcd"));
  EXPECT_EQ(f[9] | f[10] << 8, CheckWordB("abcd"));
  EXPECT_EQ(f[11], 255);
  // Each user-name byte is stored XOR the name's length, here 'u' ^ 255.
  EXPECT_EQ(f[12], 'u' ^ 255);
  EXPECT_EQ(f[12 + 255], 0);  // reserved
  EXPECT_EQ(TPassList::GetPassHint("d.kvl", fs), "");
  EXPECT_EQ(TPassList::GetUserName("d.kvl", fs), list.UserName);

  list.NeedCheck = false;
  ASSERT_EQ(list.SaveFile("d.kvl", fs, random), 0);
  // Without checking, the flag and both check words are written as zeros.
  EXPECT_EQ(std::vector<std::uint8_t>(f.begin() + 6, f.begin() + 11),
            (std::vector<std::uint8_t>{0, 0, 0, 0, 0}));
}

TEST(DocumentFile, BlocksFollowTheTextLength) {
  struct Case {
    std::size_t textBytes;
    std::size_t blocks;
  };
  // The text length is the sum of the four field lengths and fills 36-byte blocks, at least one.
  // So 37 bytes need 2 blocks, and 1020 / 36 = 28.3 rounds up to 29.
  const Case cases[] = {{0, 1}, {1, 1}, {36, 1}, {37, 2}, {72, 2}, {73, 3}, {1020, 29}};
  for (const Case& c : cases) {
    MemoryFileSystem fs;
    SeededRandom random;
    TPassList list;
    list.UserName = "U";
    list.MasterPassword = "pw";
    TPassItem item;
    // Spreads textBytes over the fields in order, at most 255 each, so 1020 = 4 × 255 fills all
    // four.
    item.Title = std::string(std::min<std::size_t>(c.textBytes, 255), 't');
    std::size_t rest = c.textBytes - item.Title.size();
    for (std::string* f : {&item.User, &item.Password, &item.Comment}) {
      f->assign(std::min<std::size_t>(rest, 255), 'x');
      rest -= f->size();
    }
    list.AddItem(item);
    ASSERT_EQ(list.SaveFile("d.kvl", fs, random), 0);
    // The file is 17 header bytes, 1 byte for the user name "U", 8 record bytes and the blocks.
    EXPECT_EQ(fs.files["d.kvl"].size(), 17u + 1 + 8 + 36 * c.blocks) << c.textBytes;
    TPassList back;
    back.MasterPassword = "pw";
    ASSERT_EQ(back.OpenFile("d.kvl", fs), kOpenOk);
    EXPECT_EQ(*back.GetItem(1), item) << c.textBytes;
  }
}

TEST(DocumentFile, PasswordChecking) {
  MemoryFileSystem fs;
  SeededRandom random;
  TPassList list = SampleList();
  ASSERT_EQ(list.SaveFile("on.kvl", fs, random), 0);
  list.NeedCheck = false;
  ASSERT_EQ(list.SaveFile("off.kvl", fs, random), 0);

  TPassList reader;
  reader.MasterPassword = "master-pX";  // one character changed
  EXPECT_EQ(reader.OpenFile("on.kvl", fs), kOpenWrongPassword);
  // The refused open leaves this list empty.
  EXPECT_EQ(reader.ItemCount(), 0);
  // Without checking any password opens, and the texts come back unreadable.
  ASSERT_EQ(reader.OpenFile("off.kvl", fs), kOpenOk);
  EXPECT_EQ(reader.ItemCount(), list.ItemCount());
  // Garbled bytes of the code page, 40 of them once converted back.
  std::string garbled;
  ASSERT_EQ(Utf8ToBytes(reader.GetItem(reader.ItemCount())->Password, garbled).status,
            TextConversion::kOk);
  EXPECT_EQ(garbled.size(), 40u);
  EXPECT_NE(garbled, std::string(40, 'p'));
}

TEST(DocumentFile, MasterPasswordsNoDocumentCanCarry) {
  MemoryFileSystem fs;
  SeededRandom random;
  TPassList list = SampleList();
  list.NeedCheck = false;
  ASSERT_EQ(list.SaveFile("doc.kvl", fs, random), 0);
  for (const std::string& password : {std::string(), std::string("m"), std::string(256, 'm')}) {
    TPassList bad = SampleList();
    bad.MasterPassword = password;
    // Saving refuses and writes nothing; opening calls it a wrong password.
    EXPECT_EQ(bad.SaveFile("new.kvl", fs, random), PasswordRejectedError());
    EXPECT_FALSE(fs.FileExists("new.kvl"));
    EXPECT_EQ(bad.OpenFile("doc.kvl", fs), kOpenWrongPassword);
    // The refused open leaves the five items already in the list untouched.
    EXPECT_EQ(bad.ItemCount(), 5);
  }
}

TEST(DocumentFile, MissingAndForeignFiles) {
  MemoryFileSystem fs;
  fs.files["text.txt"] = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'};
  fs.files["empty"] = {};
  TPassList list;
  list.MasterPassword = "pw";
  EXPECT_EQ(list.OpenFile("none.kvl", fs), kOpenMissing);
  EXPECT_EQ(list.OpenFile("text.txt", fs), kOpenFormatError);
  EXPECT_EQ(list.OpenFile("empty", fs), kOpenFormatError);
  for (const char* name : {"none.kvl", "text.txt", "empty"}) {
    EXPECT_EQ(TPassList::GetUserName(name, fs), "");
    EXPECT_EQ(TPassList::GetPassHint(name, fs), "");
  }
  // A read failure on a file that exists counts as a format error, not as a missing file.
  fs.faults.readFails = true;
  fs.files["locked.kvl"] = fs.files["text.txt"];
  EXPECT_EQ(list.OpenFile("locked.kvl", fs), kOpenFormatError);
}

TEST(DocumentFile, VersionByte) {
  MemoryFileSystem fs;
  SeededRandom random;
  TPassList list = SampleList();
  ASSERT_EQ(list.SaveFile("d.kvl", fs, random), 0);
  for (auto [version, result] : {std::pair{7, kOpenNewerVersion}, {3, kOpenOlderVersion}}) {
    // Overwrites the version byte: 7 must read as newer and 3 as older.
    fs.files["d.kvl"][4] = static_cast<std::uint8_t>(version);
    TPassList reader;
    reader.MasterPassword = list.MasterPassword;
    EXPECT_EQ(reader.OpenFile("d.kvl", fs), result);
    // The header readers give empty text for a version they do not read.
    EXPECT_EQ(TPassList::GetUserName("d.kvl", fs), "");
    EXPECT_EQ(TPassList::GetPassHint("d.kvl", fs), "");
  }
}

}  // namespace
}  // namespace kvl
