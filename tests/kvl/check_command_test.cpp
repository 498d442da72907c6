// kvl check: each password's rank, mark and reasons from the security plug-in's estimator.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kvl/fake_host.h"
#include "kvl/json.h"

namespace kvl::cli {
namespace {

TEST(CheckCommand, RanksEveryPasswordAndCountsTheRanks) {
  const std::string file =
      (std::filesystem::temp_directory_path() / "kvl_check_command.kvl").string();
  std::filesystem::remove(file);
  struct Case {
    std::string title, password, rank;
  };
  const std::vector<Case> cases = {
      {"A empty", "", "dangerous"},     {"B common", "password", "dangerous"},
      {"C short", "x9#Q", "dangerous"},  // below the plug-in's 8 characters
      {"D fair", "kq7Lm2vR", "normal"}, {"E random", "X9#kq!Lm2@vR7$zPw", "safe"},
  };
  std::string json = "{\"items\": [";
  for (const Case& c : cases) {
    json += std::string(&c == &cases[0] ? "" : ",") + "{\"title\": \"" + c.title +
            "\", \"password\": \"" + c.password + "\"}";
  }
  FakeHost host;
  ASSERT_EQ(
      RunKvl(host, {"import", file, "--user", "u", "--need-check"}, "pass1234\n" + json + "]}").rc,
      0);

  const Result text = RunKvl(host, {"check", file}, "pass1234\n");
  ASSERT_EQ(text.rc, 0) << text.err;
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.out.size();) {
    const std::size_t end = text.out.find('\n', at);
    lines.push_back(text.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_TRUE(lines[i].starts_with(cases[i].title + ": " + cases[i].rank + ", mark "))
        << lines[i];
  }
  EXPECT_EQ(lines.back(), "3 dangerous, 1 normal, 1 safe");
  EXPECT_NE(lines[1].find("the common password \"password\""), std::string::npos) << lines[1];

  const Result r = RunKvl(host, {"check", file, "--format", "json"}, "pass1234\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  JsonValue root;
  JsonError error;
  ASSERT_TRUE(ParseJson(r.out, root, error)) << error.message << "\n" << r.out;
  const JsonValue& items = *root.Find("items");
  ASSERT_EQ(items.elements.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const JsonValue& item = items.elements[i];
    EXPECT_EQ(item.Find("title")->text, cases[i].title);
    EXPECT_EQ(item.Find("rank")->text, cases[i].rank);
    EXPECT_EQ(item.Find("mark")->kind, JsonValue::Kind::kNumber);
    EXPECT_FALSE(item.Find("reasons")->text.empty());
  }
  EXPECT_EQ(root.Find("dangerous")->text, "3");
  EXPECT_EQ(root.Find("normal")->text, "1");
  EXPECT_EQ(root.Find("safe")->text, "1");

  EXPECT_EQ(RunKvl(host, {"check", file, "--format", "csv"}).err,
            "kvl: unknown format 'csv' (text or json)\n");
  EXPECT_EQ(RunKvl(host, {"check", file}, "wrong\n").rc, 3);
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kvl::cli
