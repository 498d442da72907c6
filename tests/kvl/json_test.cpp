#include "kvl/json.h"

#include <gtest/gtest.h>

#include <string>

namespace kvl::cli {
namespace {

std::string Quoted(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

TEST(JsonString, EscapesAsPythonDoes) {
  struct Case {
    std::string text, json;
  };
  const Case cases[] = {
      {"", R"("")"},
      {"a\"b\\c/", R"("a\"b\\c/")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x0b\x1b", R"("\u000b\u001b")"},
      {" \x7f", "\" \x7f\""},                                // DEL stays raw
      {"\xC2\x85\xE2\x82\xAC", "\"\xC2\x85\xE2\x82\xAC\""},  // so do C1 controls and the rest
  };
  for (const Case& c : cases) EXPECT_EQ(Quoted(c.text), c.json);
}

TEST(JsonParse, ReadsValuesWithAnySpacingAndKeyOrder) {
  const std::string text =
      "\xEF\xBB\xBF \r\n\t{ \"b\" :[ 1 , -2.5e+3 ,true,false,null,{}, [] ],\n"
      "\"a\":\"x\\u00e9\\ud83d\\ude00\\/\\\"\" }  ";
  JsonValue root;
  JsonError error;
  ASSERT_TRUE(ParseJson(text, root, error)) << error.message;
  ASSERT_EQ(root.kind, JsonValue::Kind::kObject);
  ASSERT_EQ(root.members.size(), 2u);
  EXPECT_EQ(root.members[0].key, "b");
  const JsonValue* a = root.Find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->text, "x\xC3\xA9\xF0\x9F\x98\x80/\"");
  EXPECT_EQ(a->line, 3u);
  EXPECT_EQ(a->column, 5u);
  const JsonValue& b = *root.Find("b");
  ASSERT_EQ(b.elements.size(), 7u);
  EXPECT_EQ(b.elements[1].text, "-2.5e+3");
  EXPECT_TRUE(b.elements[2].boolean);
  EXPECT_EQ(b.elements[4].kind, JsonValue::Kind::kNull);
  EXPECT_EQ(b.elements[5].kind, JsonValue::Kind::kObject);
  EXPECT_EQ(b.elements[6].kind, JsonValue::Kind::kArray);
  EXPECT_EQ(root.Find("c"), nullptr);
}

TEST(JsonParse, ReadsBackWhatItWrites) {
  std::string all;
  for (int c = 0; c < 128; ++c) all.push_back(static_cast<char>(c));
  all += "\xC2\x81\xC3\xBF\xE2\x82\xAC";
  JsonValue root;
  JsonError error;
  ASSERT_TRUE(ParseJson(Quoted(all), root, error)) << error.message;
  EXPECT_EQ(root.text, all);
}

TEST(JsonParse, ReportsWhereAndWhyItFails) {
  struct Case {
    std::string text;
    std::size_t line, column;
    std::string message;
  };
  const Case cases[] = {
      {"", 1, 1, "no JSON value"},
      {"  \n ", 2, 2, "no JSON value"},
      {"{\"a\":1,}", 1, 8, "expected a string key"},
      {"[1,]", 1, 4, "expected a value"},
      {"[1 2]", 1, 4, "expected ',' or ']'"},
      {"{\"a\" 1}", 1, 6, "expected ':'"},
      {"{\"a\":1", 1, 7, "expected ',' or '}'"},
      {"\"abc", 1, 5, "string not closed"},
      {"\"a\tb\"", 1, 3, "control character in a string (write it as an escape)"},
      {"\"\\x\"", 1, 3, "unknown escape"},
      {"\"\\u12G4\"", 1, 4, "malformed \\u escape"},
      {"\"\\ud800x\"", 1, 2, "unpaired surrogate escape"},
      {"\"\\udc00\"", 1, 2, "unpaired surrogate escape"},
      {"\"\xC3\xA9\xFF\"", 1, 3, "text is not valid UTF-8"},
      {"{\"k\":1,\n \"k\":2}", 2, 2, "duplicate key \"k\""},
      {"01", 1, 2, "unexpected text after the JSON value"},
      {"-", 1, 2, "malformed number"},
      {"1.", 1, 3, "malformed number"},
      {"1e", 1, 3, "malformed number"},
      {"tru", 1, 1, "expected a value"},
      {"{} {}", 1, 4, "unexpected text after the JSON value"},
      {"'a'", 1, 1, "expected a value"},
      {std::string(kMaxJsonDepth + 1, '['), 1, kMaxJsonDepth + 1, "values nested too deeply"},
  };
  for (const Case& c : cases) {
    JsonValue root;
    JsonError error;
    EXPECT_FALSE(ParseJson(c.text, root, error)) << c.text;
    EXPECT_EQ(error.message, c.message) << c.text;
    EXPECT_EQ(error.line, c.line) << c.text;
    EXPECT_EQ(error.column, c.column) << c.text;
  }
}

}  // namespace
}  // namespace kvl::cli
