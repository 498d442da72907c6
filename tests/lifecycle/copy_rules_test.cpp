#include "lifecycle/copy_rules.h"

#include <gtest/gtest.h>

#include "support/items.h"

namespace kvl {
namespace {

using test::TitlesOf;

TPassList Holding(std::vector<std::string> titles) {
  TPassList list;
  for (auto& t : titles) {
    TPassItem item;
    item.Title = t;
    item.Modified = 45000;
    list.AddItem(item);
  }
  return list;
}

TEST(CopyItems, ClashingTitlesGetTheSourceName) {
  const std::string work = "C:\\Docs\\work.kvl";
  struct Case {
    std::vector<std::string> target;
    std::string title;
    std::string result;
  };
  const std::string full(255, 't');
  const Case cases[] = {
      {{"Mail"}, "Bank", "Bank"},
      {{"Mail"}, "Mail", "Mail(work)"},
      {{"Mail", "Mail(work)"}, "Mail", "Mail(work)(work)"},
      {{"Mail"}, "mail", "mail"},
      // A full-length title makes room for the suffix, then falls back to numbers.
      {{full}, full, full.substr(0, 249) + "(work)"},
      {{full, full.substr(0, 249) + "(work)"}, full, full.substr(0, 252) + "(2)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UniqueCopyTitle(Holding(c.target), c.title, work), c.result) << c.title;
  }
}

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Titles near 255 bytes in scripts of two, three and four bytes a character: every cut to make
// room for the suffix or a number falls between characters.
TEST(CopyItems, TitlesAreCutBetweenCharacters) {
  const std::string cjk = "\xE9\x8A\x80";               // three bytes
  const std::string key = "\xF0\x9F\x94\x91";           // four bytes
  const std::string zhe = "\xD0\x96";                   // two bytes
  const std::string cjkFull = Repeat(cjk, 85);          // 255 bytes
  const std::string keys = Repeat(key, 63) + "abc";     // 255 bytes
  const std::string cyrillic = "x" + Repeat(zhe, 127);  // 255 bytes, as the next
  const std::string cyrillicX = Repeat(zhe, 127) + "x";
  const std::string ab = "C:\\Docs\\ab.kvl";
  struct Case {
    const char* name;
    std::vector<std::string> target;
    std::string title;
    std::string source;
    std::string result;
  };
  const Case cases[] = {
      {"CJK makes room", {cjkFull}, cjkFull, ab, Repeat(cjk, 83) + "(ab)"},
      {"emoji make room", {keys}, keys, "C:\\work.kvl", Repeat(key, 62) + "(work)"},
      {"Cyrillic makes room", {cyrillicX}, cyrillicX, ab, Repeat(zhe, 125) + "(ab)"},
      {"Cyrillic numbered",
       {cyrillic, "x" + Repeat(zhe, 125) + "(ab)"},
       cyrillic,
       ab,
       "x" + Repeat(zhe, 125) + "(2)"},
      {"a Cyrillic source name is cut",
       {std::string(250, 'x')},
       std::string(250, 'x'),
       "C:\\Docs\\\xD0\xA0\xD0\xB0\xD0\xB1.kvl",
       std::string(250, 'x') + "(\xD0\xA0\xD0\xB0"},
  };
  for (const Case& c : cases) {
    const std::string title = UniqueCopyTitle(Holding(c.target), c.title, c.source);
    EXPECT_EQ(title, c.result) << c.name;
    EXPECT_LE(title.size(), kShortTextMax) << c.name;
  }
}

TEST(CopyItems, CopyingADocumentIntoItselfDoublesIt) {
  TPassList doc = Holding({"Bank", "Mail"});
  CopyItems(doc, doc, "C:\\mine.kvl");
  EXPECT_EQ(TitlesOf(doc), (std::vector<std::string>{"Bank", "Bank(mine)", "Mail", "Mail(mine)"}));
  EXPECT_EQ(doc.GetItem(2)->Modified, 45000);
}

}  // namespace
}  // namespace kvl
