#include "update/update_list.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "skins/ini_text.h"
#include "update/english_texts.h"
#include "update/slow_list.h"

namespace kvl::update {
namespace {

using Lines = std::vector<std::string>;

// The lines before and after the entries' blocks.
Lines Listed(const Lines& blocks, int count) {
  Lines lines = {"", "The following softwares available", ""};
  lines.insert(lines.end(), blocks.begin(), blocks.end());
  lines.push_back(std::to_string(count) + " softwares total");
  lines.push_back("Finished");
  return lines;
}

struct ListCase {
  const char* what;
  std::string ini;
  std::vector<TUpSoft> softs;
  Lines names;
  Lines lines;
};

const std::string kLong(300, 'd');

const ListCase kLists[] = {
    {"dates before, on and after the build date, and with dashes",
     "[General]\nTotal=4\n1=Old\n2=Same\n3=New\n4=Dashed\n"
     "[Old]\nName=Old one\nDate=20030731\n"
     "[Same]\nName=Same day\nDate=20030801\n"
     "[New]\nName=Korvale 3.1\nVersion=3.1\nDate=20030802\nSize=1.2 MB\n"
     "DownUrl=http://h/k.zip\nShowUrl=http://h/k.htm\nDescNum=2\nDesc1=Faster.\nDesc2=Safer.\n"
     "[Dashed]\nName=Dashed\nDate=2003-09-01\n",
     {{"http://h/k.htm", "http://h/k.zip"}},
     {"Korvale 3.1"},
     Listed({"Software name: Korvale 3.1", "Version: 3.1", "Release date: 20030802",
             "File size: 1.2 MB", "Brief:", "Faster.", "Safer.", ""},
            1)},
    {"DescNum 0: Brief directly followed by the empty line",
     "[General]\nTotal=1\n1=A\n[A]\nName=A\nVersion=1\nDate=20040101\nSize=1\nDescNum=0\n"
     "Desc1=never\n",
     {{"0", "0"}},
     {"A"},
     Listed(
         {"Software name: A", "Version: 1", "Release date: 20040101", "File size: 1", "Brief:", ""},
         1)},
    {"Total missing", "[General]\n1=A\n[A]\nDate=20991231\n", {}, {}, Listed({}, 0)},
    {"empty list", "", {}, {}, Listed({}, 0)},
    {"Total not a number",
     "[General]\nTotal=two\n1=A\n[A]\nDate=20991231\n",
     {},
     {},
     Listed({}, 0)},
    {"Total with trailing letters",
     "[General]\nTotal=1x\n1=A\n[A]\nDate=20991231\n",
     {},
     {},
     Listed({}, 0)},
    {"Total negative", "[General]\nTotal=-3\n1=A\n[A]\nDate=20991231\n", {}, {}, Listed({}, 0)},
    {"Total beyond int",
     "[General]\nTotal=99999999999\n1=A\n[A]\nDate=20991231\n",
     {},
     {},
     Listed({}, 0)},
    {"key i missing: section \"0\", which does not exist",
     "[General]\nTotal=1\n",
     {},
     {},
     Listed({}, 0)},
    {"key i missing reads section \"0\" when there is one",
     "[General]\nTotal=1\n[0]\nName=Zero\nDate=20030802\n",
     {{"0", "0"}},
     {"Zero"},
     Listed({"Software name: Zero", "Version: 0", "Release date: 20030802", "File size: 0",
             "Brief:", ""},
            1)},
    {"sections and keys without regard to case, values missing read \"0\"",
     "[GENERAL]\ntotal=1\n1=soft\n[SOFT]\nname=X\ndate=20030802\ndescnum=2\nDESC1=first\n",
     {{"0", "0"}},
     {"X"},
     Listed({"Software name: X", "Version: 0", "Release date: 20030802", "File size: 0",
             "Brief:", "first", "0", ""},
            1)},
    {"DescNum not a number: no description lines",
     "[General]\nTotal=1\n1=A\n[A]\nName=A\nDate=20030802\nDescNum=many\nDesc1=x\n",
     {{"0", "0"}},
     {"A"},
     Listed(
         {"Software name: A", "Version: 0", "Release date: 20030802", "File size: 0", "Brief:", ""},
         1)},
    {"values cut to 254 bytes",
     "[General]\nTotal=1\n1=A\n[A]\nName=A\nDate=20030802\nDescNum=1\nDesc1=" + kLong + "\n",
     {{"0", "0"}},
     {"A"},
     Listed({"Software name: A", "Version: 0", "Release date: 20030802", "File size: 0",
             "Brief:", kLong.substr(0, 254), ""},
            1)},
    {"an empty date is older", "[General]\nTotal=1\n1=A\n[A]\nDate=\n", {}, {}, Listed({}, 0)},
    {"the entries keep the list's order",
     "[General]\nTotal=2\n1=B\n2=A\n[A]\nName=A\nDate=20030803\nDownUrl=a\n"
     "[B]\nName=B\nDate=20030802\nDownUrl=b\n",
     {{"0", "b"}, {"0", "a"}},
     {"B", "A"},
     Listed(
         {"Software name: B", "Version: 0", "Release date: 20030802", "File size: 0", "Brief:", "",
          "Software name: A", "Version: 0", "Release date: 20030803", "File size: 0", "Brief:", ""},
         2)},
};

TEST(AnalyseList, ListsTheEntriesNewerThanTheBuild) {
  const UpdateTexts texts = EnglishTexts();
  for (const ListCase& c : kLists) {
    SCOPED_TRACE(c.what);
    const UpdateList list = AnalyseList(c.ini, texts);
    EXPECT_EQ(list.Softs, c.softs);
    EXPECT_EQ(list.Names, c.names);
    EXPECT_EQ(list.Lines, c.lines);
  }
}

TEST(AnalyseList, HugeCountsStayBounded) {
  // A few bytes must not make the check list a billion entries or lines.
  const UpdateList list = AnalyseList(
      "[General]\nTotal=2000000000\n[0]\nDate=20991231\nDescNum=2000000000\n", EnglishTexts());
  EXPECT_EQ(list.Softs.size(), static_cast<std::size_t>(kMaxEntries));
  // Per entry: five lines, the description and the empty line; around them five more.
  EXPECT_EQ(list.Lines.size(), static_cast<std::size_t>(kMaxEntries) * (6 + kMaxDescLines) + 5);
  EXPECT_EQ(list.Lines[list.Lines.size() - 2], std::to_string(kMaxEntries) + " softwares total");
}

TEST(ListIndex, ReadsEveryListAsTheProfileReaderDoes) {
  // Random lists from the shapes that matter (names in other cases and with blanks, sections and
  // keys given twice, quotes, comments, keys before any section, lines cut by CR or LF, the
  // editors' UTF-8 mark), read both ways for every name they use and one they do not.
  const std::string shapes[] = {"[A]",
                                "[ a ]",
                                "[b]",
                                "[B]x",
                                "[a",
                                "[]",
                                "k=1",
                                " K = 2 ",
                                "k=\"3\"",
                                "j='4'",
                                "j=\"5'",
                                "=6",
                                "; k=7",
                                "l=x=8",
                                "m=",
                                "junk",
                                "",
                                "[ÄB]",
                                "k=" + std::string(300, 'v')};
  const std::string names[] = {"a", "A", "b", "", "äb", "ÄB", "k", "K", "j", "l", "m", "x"};
  std::mt19937 random(23);
  for (int round = 0; round < 300; ++round) {
    std::string text = random() % 4 == 0 ? "\xEF\xBB\xBF" : "";
    for (int line = random() % 12; line > 0; --line) {
      text += shapes[random() % std::size(shapes)];
      text += "\n\r\r\n"[random() % 3];
    }
    const skins::IniText profile(text);
    const ListIndex index(text);
    for (const std::string& section : names) {
      for (const std::string& key : names) {
        SCOPED_TRACE(text + " / " + section + " / " + key);
        EXPECT_EQ(index.Read(section, key), profile.Value(section, key).value_or("0"));
      }
    }
  }
}

TEST(AnalyseList, AListBuiltToBeSlowIsReadWhole) {
  // Scanning every section for each lookup took 27 s of processor time on this list, on the
  // window thread; kvl_rules_bench measures it now.
  const std::string list = SlowList();
  ASSERT_LE(list.size(), kMaxListSize);
  const UpdateList result = AnalyseList(list, EnglishTexts());
  EXPECT_EQ(result.Softs.size(), static_cast<std::size_t>(kMaxEntries));
}

TEST(NewerThanBuild, ComparesAsPlainText) {
  const struct {
    const char* date;
    bool newer;
  } kDates[] = {
      {"20030802", true},  {"20030801", false}, {"20030731", false},  {"2003-09-01", false},
      {"200308010", true}, {"2003080", false},  {"", false},          {"0", false},
      {"3", true},         {"\xff", true},      {"2003 0901", false}, {"20040101", true},
  };
  for (const auto& d : kDates) {
    SCOPED_TRACE(d.date);
    EXPECT_EQ(NewerThanBuild(d.date), d.newer);
  }
}

TEST(ListNumber, ReadsDecimalCountsOnly) {
  const struct {
    const char* text;
    int limit;
    int value;
  } kNumbers[] = {
      {"3", 10, 3},
      {"+3", 10, 3},
      {"-3", 10, 0},
      {"", 10, 0},
      {"+", 10, 0},
      {"0x10", 10, 0},
      {"1.5", 10, 0},
      {"12", 10, 10},
      {"007", 10, 7},
      {"2147483647", 2147483647, 2147483647},
      {"2147483648", 2147483647, 0},
      {"$10", 100, 0},
  };
  for (const auto& n : kNumbers) {
    SCOPED_TRACE(n.text);
    EXPECT_EQ(ListNumber(n.text, n.limit), n.value);
  }
}

TEST(ProgressPercent, RoundsToWholePercent) {
  const struct {
    std::uint64_t total, readed;
    int percent;
  } kSteps[] = {
      {0, 10, -1}, {100, 101, -1}, {100, 0, 0},     {3, 1, 33},      {3, 2, 67},
      {200, 1, 0}, {200, 3, 2},    {1000, 505, 50}, {1000, 515, 52}, {1048576, 1048576, 100},
  };
  for (const auto& s : kSteps) {
    SCOPED_TRACE(std::to_string(s.readed) + "/" + std::to_string(s.total));
    EXPECT_EQ(ProgressPercent(s.total, s.readed), s.percent);
  }
}

TEST(IsWebAddress, LetsOnlyWebAddressesThrough) {
  const struct {
    const char* address;
    bool web;
  } kAddresses[] = {
      {"http://www.example.com/k.zip", true},
      {"https://www.example.com/", true},
      {"HTTPS://www.example.com/", true},
      {"http://", false},
      {"http:/x", false},
      {"file:///C:/Windows/system32/calc.exe", false},
      {"C:\\Windows\\system32\\calc.exe", false},
      {"\\\\server\\share\\setup.exe", false},
      {"javascript:alert(1)", false},
      {"mailto:a@b.c", false},
      {" http://x", false},
      {"0", false},
      {"", false},
      {"http://x\" --other-argument", false},
      {"http://x/a b", false},
      {"http://x/\ttab", false},
      {"ftp://x/k.zip", false},
  };
  for (const auto& a : kAddresses) {
    SCOPED_TRACE(a.address);
    EXPECT_EQ(IsWebAddress(a.address), a.web);
  }
}

TEST(Fill, ReplacesTheFirstPlaceholder) {
  EXPECT_EQ(Fill("Version: %s", "1.0"), "Version: 1.0");
  EXPECT_EQ(Fill("%d softwares total", "3"), "3 softwares total");
  EXPECT_EQ(Fill("Reading informations...%s", "100%"), "Reading informations...100%");
  EXPECT_EQ(Fill("a %d b %s", "x"), "a x b %s");
  EXPECT_EQ(Fill("no place", "x"), "no place");
}

}  // namespace
}  // namespace kvl::update
