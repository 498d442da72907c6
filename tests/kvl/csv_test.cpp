#include "kvl/csv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvl::cli {
namespace {

std::vector<std::vector<std::string>> Fields(const std::vector<CsvRecord>& records) {
  std::vector<std::vector<std::string>> fields;
  for (const CsvRecord& r : records) fields.push_back(r.fields);
  return fields;
}

TEST(CsvWrite, QuotesOnlyFieldsThatNeedIt) {
  struct Case {
    std::string field, written;
  };
  const Case cases[] = {
      {"", ""},
      {"plain text; 'single' \t", "plain text; 'single' \t"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"\"", "\"\"\"\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"cr\r", "\"cr\r\""},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendCsvField(out, c.field);
    EXPECT_EQ(out, c.written);
  }
  std::string record;
  AppendCsvRecord(record, {"a", "", "b,c"});
  EXPECT_EQ(record, "a,,\"b,c\"\r\n");
}

TEST(CsvRead, ReadsBackEveryFieldItWrites) {
  std::string all;
  for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
  const std::vector<std::vector<std::string>> records = {
      {all, "", ",", "\"\"", "\r\n", "\n\r", "x"},
      {"", "", "", "", "", "", ""},
      {" lead", "trail ", "a\"b", "\r", "\n", "end,", "\"q"},
  };
  std::string text;
  for (const auto& r : records) AppendCsvRecord(text, {r.begin(), r.end()});
  std::vector<CsvRecord> parsed;
  CsvError error;
  ASSERT_TRUE(ParseCsv(text, parsed, error)) << error.message;
  EXPECT_EQ(Fields(parsed), records);
}

TEST(CsvRead, TakesAnyLineEndSkipsEmptyLinesAndCountsLines) {
  const std::string text =
      "\xEF\xBB\xBF"
      "a,b\n\r\nc,\"d\r\ne\"\r\rf,g";
  std::vector<CsvRecord> parsed;
  CsvError error;
  ASSERT_TRUE(ParseCsv(text, parsed, error)) << error.message;
  const std::vector<std::vector<std::string>> expected = {{"a", "b"}, {"c", "d\r\ne"}, {"f", "g"}};
  EXPECT_EQ(Fields(parsed), expected);
  EXPECT_EQ(parsed[0].line, 1u);
  EXPECT_EQ(parsed[1].line, 3u);
  EXPECT_EQ(parsed[2].line, 6u);
}

// KeePass 2 escapes with a backslash inside quotes; a doubled quote still reads as one there.
TEST(CsvRead, BackslashEscapesReadOnlyWhenAsked) {
  struct Case {
    std::string text;
    std::vector<std::string> plain, backslashed;  // empty: that reading refuses the text
  };
  const Case cases[] = {
      {R"("a\"b","dom\\ann")", {}, {"a\"b", "dom\\ann"}},
      {R"("dom\\ann","x""y","c:\dir\")", {"dom\\\\ann", "x\"y", "c:\\dir\\"}, {}},
      {R"("\n and \t","end\\")", {"\\n and \\t", "end\\\\"}, {"\\n and \\t", "end\\"}},
      {R"("x""y",plain\)", {"x\"y", "plain\\"}, {"x\"y", "plain\\"}},
  };
  for (const Case& c : cases) {
    for (const bool backslash : {false, true}) {
      const std::vector<std::string>& expected = backslash ? c.backslashed : c.plain;
      std::vector<CsvRecord> parsed;
      CsvError error;
      EXPECT_EQ(ParseCsv(c.text, parsed, error, backslash), !expected.empty()) << c.text;
      if (!expected.empty()) {
        EXPECT_EQ(Fields(parsed), std::vector<std::vector<std::string>>{expected}) << c.text;
      }
    }
  }
}

// A file with KeePass 2's header may escape either way: the reading is told by the text, and a
// text that does not tell is refused rather than guessed.
TEST(CsvRead, EitherEscapesTakesTheReadingTheTextShows) {
  struct Case {
    std::string text;
    CsvReading reading;
    std::vector<std::string> fields;  // when read
    std::size_t line = 0;             // when not
  };
  const Case cases[] = {
      // Only the backslash reading works.
      {R"("a\"b","dom\\ann")", CsvReading::kRead, {"a\"b", "dom\\ann"}},
      // Only the RFC 4180 reading works: a backslash ends the field.
      {R"("C:\dir\","x")", CsvReading::kRead, {"C:\\dir\\", "x"}},
      // Both work and differ; a doubled quote or a lone backslash shows RFC 4180.
      {R"("a\\b","x""y")", CsvReading::kRead, {"a\\\\b", "x\"y"}},
      {R"("a\\b","C:\dir")", CsvReading::kRead, {"a\\\\b", "C:\\dir"}},
      // Both readings agree.
      {R"("plain","C:\dir",x)", CsvReading::kRead, {"plain", "C:\\dir", "x"}},
      // Nothing tells "a\\b" apart: a\b or a\\b.
      {"t\n\"ok\"\n\"a\\\\b\"\n", CsvReading::kAmbiguous, {}, 3},
      // Works only read with backslashes, yet shows a lone backslash too.
      {R"("C:\dir","say \"hi\"")", CsvReading::kAmbiguous, {}, 1},
      // Neither works: the fault of the reading that went further.
      {"a\n\"b", CsvReading::kMalformed, {}, 2},
  };
  for (const Case& c : cases) {
    std::vector<CsvRecord> parsed;
    CsvError error;
    EXPECT_EQ(ParseCsvEitherEscapes(c.text, parsed, error), c.reading) << c.text;
    if (c.reading == CsvReading::kRead) {
      EXPECT_EQ(Fields(parsed), std::vector<std::vector<std::string>>{c.fields}) << c.text;
    } else {
      EXPECT_EQ(error.line, c.line) << c.text;
    }
  }
}

TEST(CsvRead, RefusesMalformedQuoting) {
  struct Case {
    std::string text;
    std::size_t line;
    std::string message;
  };
  const Case cases[] = {
      {"a,b\nc,\"d", 2, "quoted field is not closed"},
      {"a\n\"b\nc", 2, "quoted field is not closed"},
      {"a,b\"c\n", 1, "quote inside an unquoted field"},
      {"a\n\"b\"c,d\n", 2, "text after the closing quote of a field"},
      {"\"a\" ,b", 1, "text after the closing quote of a field"},
  };
  for (const Case& c : cases) {
    std::vector<CsvRecord> parsed;
    CsvError error;
    EXPECT_FALSE(ParseCsv(c.text, parsed, error)) << c.text;
    EXPECT_EQ(error.message, c.message) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
  }
}

}  // namespace
}  // namespace kvl::cli
