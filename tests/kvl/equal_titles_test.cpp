// Items of equal titles, which imports make freely: show, edit and rm pick one with --index, its
// place among the matches in the order list shows them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kvl/fake_host.h"

namespace kvl::cli {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "pass1234\n";

class EqualTitles : public ::testing::Test {
 protected:
  void SetUp() override {
    // ctest runs the cases side by side: each has a folder of its own.
    dir_ = fs::temp_directory_path() /
           (std::string("kvl_equal_titles_") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    doc_ = (dir_ / "doc.kvl").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Two items titled "Dup" (list shows user a's first: equal titles go by their other texts),
  // one "dup" and one "Solo".
  void MakeDocument() {
    fs::remove(doc_);
    const std::string json =
        R"({"items": [{"title": "Dup", "user": "b", "password": "pb", "comment": "",)"
        R"( "modified": "2020-02-03"}, {"title": "Dup", "user": "a", "password": "pa",)"
        R"( "comment": "", "modified": "2020-02-03"}, {"title": "dup", "user": "c",)"
        R"( "password": "pc", "comment": "", "modified": "2020-02-03"}, {"title": "Solo",)"
        R"( "user": "s", "password": "ps", "comment": "", "modified": "2020-02-03"}]})";
    ASSERT_EQ(RunKvl(host_, {"import", doc_, "--classic", "--user", "Ann", "--need-check"},
                     kPassword + json)
                  .rc,
              0);
  }

  // The users of the items as list orders them, one line each.
  std::string Users() {
    const Result r = RunKvl(host_, {"export", doc_, "--format", "csv"}, kPassword);
    EXPECT_EQ(r.rc, 0) << r.err;
    std::string users;
    for (std::size_t at = r.out.find("\r\n"); at + 2 < r.out.size();
         at = r.out.find("\r\n", at + 2)) {
      const std::size_t start = r.out.find(',', at) + 1;
      users += r.out.substr(start, r.out.find(',', start) - start) + " ";
    }
    return users;
  }

  FakeHost host_;
  fs::path dir_;
  std::string doc_;
};

TEST_F(EqualTitles, IndexPicksAmongTheMatchesInListOrder) {
  struct Case {
    std::vector<std::string> args;
    std::string firstLines;  // of show's output; for edit and rm, the users left, in list order
  };
  const Case cases[] = {
      {{"show", "Dup", "--index", "1"}, "title: \"Dup\"\nuser: \"a\"\n"},
      {{"show", "Dup", "--index=2"}, "title: \"Dup\"\nuser: \"b\"\n"},
      {{"show", "Solo", "--index", "1"}, "title: \"Solo\"\nuser: \"s\"\n"},
      // Exact matches come before folded ones: "dup" names one item.
      {{"show", "dup"}, "title: \"dup\"\nuser: \"c\"\n"},
      {{"edit", "Dup", "--index", "2", "--user", "z"}, "a z c s "},
      {{"rm", "Dup", "--index", "1"}, "b c s "},
      {{"rm", "--index", "2", "Dup"}, "a c s "},
  };
  for (const Case& c : cases) {
    MakeDocument();
    std::vector<std::string> args = c.args;
    args.insert(args.begin() + 1, doc_);
    const Result r = RunKvl(host_, args, kPassword);
    ASSERT_EQ(r.rc, 0) << c.args[0] << ": " << r.err;
    if (c.args[0] == "show") {
      EXPECT_TRUE(r.out.starts_with(c.firstLines)) << r.out;
    } else {
      EXPECT_EQ(Users(), c.firstLines) << c.args[0];
    }
  }
}

TEST_F(EqualTitles, WithoutAFittingIndexNothingIsPicked) {
  MakeDocument();
  const std::string f = "kvl: " + doc_ + ": ";
  const CommandCase cases[] = {
      {{"show", doc_, "Dup"},
       kPassword,
       kExitData,
       f + "the title \"Dup\" matches 2 items: item 1 \"Dup\", item 2 \"Dup\"; pick one with "
           "--index 1 to 2\n"},
      {{"rm", doc_, "Dup", "--index", "3"},
       kPassword,
       kExitData,
       f + "the title \"Dup\" matches 2 items: item 1 \"Dup\", item 2 \"Dup\"; --index 3 is not "
           "among them (1 to 2)\n"},
      {{"edit", doc_, "Solo", "--index", "2", "--user", "x"},
       kPassword,
       kExitData,
       f + "the title \"Solo\" matches 1 item: item 4 \"Solo\"; --index 2 is not among them (1 "
           "to 1)\n"},
      {{"show", doc_, "Dup", "--index", "0"},
       kPassword,
       kExitUsage,
       "kvl: option '--index' takes a number from 1, not '0'\n"},
      {{"show", doc_, "Dup", "--index", "x"},
       kPassword,
       kExitUsage,
       "kvl: option '--index' takes a number from 1, not 'x'\n"},
      {{"add", doc_, "Dup", "--index", "1"},
       kPassword,
       kExitUsage,
       "kvl: unknown option '--index' for 'add' (try 'kvl add --help')\n"},
  };
  const std::string before = Users();
  for (const CommandCase& c : cases) {
    const Result r = RunKvl(host_, c.args, c.input);
    EXPECT_EQ(r.rc, c.rc) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
  }
  EXPECT_EQ(Users(), before);
}

}  // namespace
}  // namespace kvl::cli
