/*
 * Tests export and import of password lists. JSON and CSV writers are pinned byte for byte, each
 * export must reserve its buffer only once, and a streamed variant writes through OutputPieces in
 * pieces of one fixed size. The JSON and CSV readers are checked for the items they build and for
 * the exact error text they give. Items are built with MakeItem and compared whole. kToday is
 * passed to the readers as the date for items that give none.
 */
#include "kvl/exchange.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/dates.h"
#include "kvl/fake_host.h"
#include "kvl/output.h"
#include "support/items.h"

namespace kvl::cli {
namespace {

using kvl::test::MakeItem;

// A fixed day rather than the clock, so that items with a defaulted date compare equal on every
// run.
const double kToday = EncodeDate(2024, 6, 1);

TEST(Dates, ParsesOnlyRealDatesInTheOneForm) {
  struct Case {
    const char* text;
    bool valid;
  };
  // The cases cover a leap day in a leap year and in a common year, the year limits 0001 and 9999
  // with 0000 refused, and the exact form: four, two and two digits joined by hyphens, with no
  // padding, sign or trailing space.
  const Case cases[] = {
      {"2024-02-29", true},  {"0001-01-01", true},   {"9999-12-31", true},  {"2023-02-29", false},
      {"2024-13-01", false}, {"2024-00-10", false},  {"0000-01-01", false}, {"2024-1-01", false},
      {"2024/01/01", false}, {"2024-01-01 ", false}, {"+024-01-01", false}, {"", false},
  };
  for (const Case& c : cases) {
    double day = -1;
    EXPECT_EQ(ParseDate(c.text, day), c.valid) << c.text;
    if (c.valid) {
      // Each valid date must format back to the identical text, which shows that only one written
      // form is accepted.
      EXPECT_EQ(FormatDate(day), c.text);
    }
  }
}

// The layout indents one space per level and puts each member on its own line. Non-ASCII UTF-8
// passes through unchanged, while quotes, newlines and control bytes are escaped.
TEST(Export, WritesJsonInPythonsLayout) {
  TPassList list;
  list.UserName = "Ann \xC3\xA4";
  list.PassHint = "h\"1";
  list.NeedCheck = true;
  std::string out;
  // The same out is passed again below and must hold only the second export, so the writer
  // replaces its contents rather than appending.
  WriteJsonExport(list, out);
  EXPECT_EQ(out,
            "{\n \"user\": \"Ann \xC3\xA4\",\n \"hint\": \"h\\\"1\",\n \"need_check\": true,\n"
            " \"items\": []\n}\n");

  list.NeedCheck = false;
  list.AddItem(MakeItem("b\xE2\x82\xAC", "u\n", "p\xC2\x81", "c\x01", EncodeDate(2001, 2, 3)));
  // This item is added second but written first: the export orders items by title.
  list.AddItem(MakeItem("a", "", "", "", EncodeDate(1999, 12, 31)));
  WriteJsonExport(list, out);
  EXPECT_EQ(out,
            "{\n \"user\": \"Ann \xC3\xA4\",\n \"hint\": \"h\\\"1\",\n \"need_check\": false,\n"
            " \"items\": [\n"
            "  {\n   \"title\": \"a\",\n   \"user\": \"\",\n   \"password\": \"\",\n"
            "   \"comment\": \"\",\n   \"modified\": \"1999-12-31\"\n  },\n"
            "  {\n   \"title\": \"b\xE2\x82\xAC\",\n   \"user\": \"u\\n\",\n"
            "   \"password\": \"p\xC2\x81\",\n   \"comment\": \"c\\u0001\",\n"
            "   \"modified\": \"2001-02-03\"\n  }\n ]\n}\n");
}

TEST(Export, WritesCsvWithHeaderAndCrlf) {
  TPassList list;
  list.AddItem(MakeItem("t,1", "u\"", "p\r\n", "\xC3\xA9", EncodeDate(2020, 1, 2)));
  std::string out;
  // Fields that hold a comma, a quote, CR or LF are quoted, with inner quotes doubled. A plain
  // non-ASCII field stays bare, and every row ends in CRLF.
  WriteCsvExport(list, out);
  EXPECT_EQ(out,
            "title,user,password,comment,modified\r\n"
            "\"t,1\",\"u\"\"\",\"p\r\n\",\xC3\xA9,2020-01-02\r\n");
}

// Every text of the longest length in the longest escapes (\u0001).
void WorstCaseList(TPassList& list, int items) {
  const std::string worst(kShortTextMax, '\x01');
  list.UserName = worst;
  list.PassHint = worst;
  for (int i = 0; i < items; ++i) list.AddItem(MakeItem(worst, worst, worst, worst, kToday));
}

using WholeExport = void (*)(const TPassList&, std::string&);
using PieceExport = void (*)(const DocumentHeader&, const ItemTable&, OutputPieces&);
// Each row pairs the two overloads of one format; the pointer type in the pair picks which
// overload each address names.
const std::pair<WholeExport, PieceExport> kExports[] = {
    {&WriteJsonExport, &WriteJsonExport},
    {&WriteCsvExport, &WriteCsvExport},
};

TEST(Export, SizesItsOutputOnceSoNoCopyOfASecretIsLeftBehind) {
  TPassList list;
  WorstCaseList(list, 3);
  for (const auto& [write, unused] : kExports) {
    std::string out;
    // The first write measures the capacity the writer reserves. The second write starts with
    // exactly that capacity, and if it stays unchanged the buffer never reallocated. A
    // reallocation would free the old block with the secret text still in it.
    write(list, out);
    const std::size_t capacity = out.capacity();
    std::string again;
    again.reserve(capacity);
    write(list, again);
    EXPECT_EQ(again.capacity(), capacity);  // reserved up front, never regrown
    EXPECT_LE(out.size(), capacity);
  }
}

TEST(Export, WrittenInPiecesFromOneBufferThatNeverGrows) {
  TPassList list;
  // 150 items of four worst-case texts at 1530 characters each come to about 918,000 characters.
  WorstCaseList(list, 150);  // about a megabyte of JSON
  ItemTable items;
  // GetItem counts from 1, up to and including ItemCount.
  for (int i = 1; i <= list.ItemCount(); ++i) items.Add(ViewOf(*list.GetItem(i)));
  // Sorted, so the pieces come out in the same order as the whole-string export that they are
  // compared with.
  items.Sort();
  const DocumentHeader header{list.PassHint, list.UserName, true, DocumentFormat::kClassic,
                              kDefaultStrongCosts};
  for (const auto& [whole, pieces] : kExports) {
    std::string expected;
    whole(list, expected);
    FakeHost host;
    host.streams = true;
    std::string out;
    OutputPieces output(host, out);
    pieces(header, items, output);
    ASSERT_TRUE(output.Finish());
    // Streaming sends everything to the host, leaving nothing in out.
    EXPECT_EQ(host.streamed, expected);
    EXPECT_EQ(out, "");
    // At least two pieces means the buffer was reused, and equal capacities for every piece mean
    // it never grew.
    ASSERT_GE(host.capacities.size(), 2u);
    for (std::size_t capacity : host.capacities) EXPECT_EQ(capacity, host.capacities[0]);

    // A piece that cannot be written fails the whole, and the rest is dropped as it comes.
    FakeHost refusing;
    refusing.streams = true;
    // Finish must report the failure, and kept staying under two pieces shows that output after
    // the failure is dropped rather than gathered up whole.
    refusing.refuseOutput = true;
    std::string kept;
    OutputPieces failing(refusing, kept);
    pieces(header, items, failing);
    EXPECT_FALSE(failing.Finish());
    EXPECT_LT(kept.size(), 2 * OutputPieces::kPieceSize);
  }
}

TEST(Import, ReadsJsonItemsWithMissingMembersDefaulted) {
  const std::string text = R"({"need_check": true, "extra": [1],
    "items": [
      {"modified": "2020-02-29", "comment": "c\u20ac", "password": "p", "user": "u", "title": "t"},
      {"title": "only"},
      {}
    ]})";
  std::vector<TPassItem> items;
  std::string error;
  ASSERT_TRUE(ReadJsonItems(text, kToday, items, error)) << error;
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0], MakeItem("t", "u", "p", "c\xE2\x82\xAC", EncodeDate(2020, 2, 29)));
  EXPECT_EQ(items[1], MakeItem("only", "", "", "", kToday));
  EXPECT_EQ(items[2], MakeItem("", "", "", "", kToday));
}

TEST(Import, ReadsCsvColumnsInAnyOrder) {
  const std::string text =
      "password,title\r\n"
      "p1,t1\r\n"
      "\"p,2\",\xE2\x82\xAC\n";
  std::vector<TPassItem> items;
  std::string error;
  ASSERT_TRUE(ReadCsvItems(text, kToday, items, error)) << error;
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0], MakeItem("t1", "", "p1", "", kToday));
  EXPECT_EQ(items[1], MakeItem("\xE2\x82\xAC", "", "p,2", "", kToday));

  // The same items vector is reused; each read replaces its contents rather than adding to them.
  ASSERT_TRUE(ReadCsvItems("title,modified\nx,\ny,2001-01-01\n", kToday, items, error)) << error;
  EXPECT_EQ(items[0].Modified, kToday);  // an empty date is today
  EXPECT_EQ(items[1].Modified, EncodeDate(2001, 1, 1));

  // A header with no rows yields no items and clears what the previous read left.
  ASSERT_TRUE(ReadCsvItems("title,user,password,comment,modified\r\n", kToday, items, error));
  EXPECT_TRUE(items.empty());
}

// Length limits count bytes in the stored form: Windows-1252 when every character has a byte,
// UTF-8 otherwise. An "x" plus 255 two-byte characters that map to Windows-1252 is 256 bytes there
// and is refused. "xyz" plus the 253 UTF-8 bytes of longestCjk is 256 bytes and is refused, while
// longestCjk alone fits.
TEST(Import, NamesTheItemAndTheProblem) {
  const std::string tooLong(kShortTextMax + 1, 'x');
  const std::string longest(kShortTextMax, 'x');
  std::string longestUtf8;  // 255 characters of 2 UTF-8 bytes, 255 bytes in Windows-1252
  for (std::size_t i = 0; i < kShortTextMax; ++i) longestUtf8 += "\xC3\xA9";
  std::string longestCjk = "x";  // "x" and 84 characters of 3 bytes: 253 bytes of UTF-8
  for (int i = 0; i < 84; ++i) longestCjk += "\xE9\x8A\x80";
  struct Case {
    std::string json;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {R"({"items": [{"title": "a"}, {"title": "b\u2603", "user": "u"}]})", ""},
      {R"({"items": [{"title": "a", "comment": "x\u0080"}]})", ""},
      {R"({"items": [{"title": "a", "user": "x)" + longestUtf8 + "\"}]}",
       "item 1 \"a\": user is 256 bytes long in Windows-1252; at most 255 fit"},
      {R"({"items": [{"title": "a", "user": ")" + longestCjk + "\"}]}", ""},
      {R"({"items": [{"title": "a", "user": "xyz)" + longestCjk + "\"}]}",
       "item 1 \"a\": user is 256 bytes long in UTF-8; at most 255 fit"},
      {R"({"items": [{"title": "a\nb", "password": ")" + tooLong + "\"}]}",
       "item 1 \"a\\nb\": password is 256 bytes long in Windows-1252; at most 255 fit"},
      {R"({"items": [{"title": ")" + longest + "\", \"user\": \"" + longestUtf8 + "\"}]}", ""},
      {R"({"items": [{"title": "a", "user": "x\u0000y"}]})",
       "item 1 \"a\": user has a NUL character (U+0000)"},
      {R"({"items": [{"title": "a", "modified": "2024-02-30"}]})",
       "item 1 \"a\": modified \"2024-02-30\" is not a real date written YYYY-MM-DD"},
      {R"({"items": [{"title": "a", "modified": null}]})",
       "at line 1, column 39: item 1 \"a\": modified is not a string"},
      {R"({"items": [{"title": 5}]})", "at line 1, column 22: item 1: title is not a string"},
      {R"({"items": [{"title": "a", "pasword": "p"}]})",
       "at line 1, column 38: item 1 \"a\": unknown member \"pasword\""},
      {R"({"items": [{}, []]})", "at line 1, column 16: item 2 is not a JSON object"},
      {R"({"items": {}})", "at line 1, column 11: \"items\" is not an array"},
      {R"({"user": "x"})", "at line 1, column 1: the object has no \"items\" member"},
      {R"([])", "at line 1, column 1: expected a JSON object"},
      {R"({"items": [}])", "malformed JSON at line 1, column 12: expected a value"},
  };
  for (const Case& c : cases) {
    std::vector<TPassItem> items;
    std::string error;
    EXPECT_EQ(ReadJsonItems(c.json, kToday, items, error), c.error.empty()) << c.json;
    EXPECT_EQ(error, c.error) << c.json;
    // A failed read leaves no partial items behind.
    if (!c.error.empty()) {
      EXPECT_TRUE(items.empty());
    }
  }
}

TEST(Import, RefusesCsvWithoutTheRightColumns) {
  struct Case {
    std::string csv, error;
  };
  const Case cases[] = {
      {"", "the CSV has no header row"},
      {"title,pass\n",
       "CSV header: unknown column \"pass\" (the columns are title, user, "
       "password, comment, modified)"},
      {"title,user,title\n",
       "CSV header: repeated column \"title\" (the columns are title, "
       "user, password, comment, modified)"},
      {"title,user\na,b\nc\n", "item 2 (CSV line 3) has 1 fields; the header has 2"},
      {"title,user\na,\"b\n", "malformed CSV at line 2: quoted field is not closed"},
      {"title,modified\nx,2024-1-1\n",
       "item 1 \"x\": modified \"2024-1-1\" is not a real date written YYYY-MM-DD"},
      {"title\n\xFF\n", "item 1 \"\xEF\xBF\xBD\": title is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    std::vector<TPassItem> items;
    std::string error;
    EXPECT_FALSE(ReadCsvItems(c.csv, kToday, items, error)) << c.csv;
    EXPECT_EQ(error, c.error) << c.csv;
  }
}

}  // namespace
}  // namespace kvl::cli
