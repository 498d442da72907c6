// kvl check: each password's rank, mark and reasons from the security plug-in's estimator.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kvl/fake_host.h"
#include "kvl/json.h"

namespace kvl::cli {
namespace {

// Five items, chosen to cover all three ranks, are imported and then checked as text and as JSON.
// Both outputs must agree on rank per item and on the counts.
TEST(CheckCommand, RanksEveryPasswordAndCountsTheRanks) {
  const std::string file =
      (std::filesystem::temp_directory_path() / "kvl_check_command.kvl").string();
  // Removes a file left by an earlier run, so import creates it new.
  std::filesystem::remove(file);
  struct Case {
    std::string title, password, rank;
  };
  const std::vector<Case> cases = {
      {"A empty", "", "dangerous"},     {"B common", "password", "dangerous"},
      {"C short", "x9#Q", "dangerous"},  // below the plug-in's 8 characters
      {"D fair", "kq7Lm2vR", "normal"}, {"E random", "X9#kq!Lm2@vR7$zPw", "safe"},
  };
  // The JSON is built by hand. No title or password here holds a quote or backslash, so nothing
  // needs escaping.
  std::string json = "{\"items\": [";
  for (const Case& c : cases) {
    json += std::string(&c == &cases[0] ? "" : ",") + "{\"title\": \"" + c.title +
            "\", \"password\": \"" + c.password + "\"}";
  }
  FakeHost host;
  // The first input line is the master password and the rest is the document. --need-check is what
  // makes the wrong password at the end fail with 3.
  ASSERT_EQ(RunKvl(host, {"import", file, "--classic", "--user", "u", "--need-check"},
                   "pass1234\n" + json + "]}")
                .rc,
            0);

  const Result text = RunKvl(host, {"check", file}, "pass1234\n");
  ASSERT_EQ(text.rc, 0) << text.err;
  std::vector<std::string> lines;
  // Splits standard output at each LF, giving one entry per item line and then the summary line.
  for (std::size_t at = 0; at < text.out.size();) {
    const std::size_t end = text.out.find('\n', at);
    lines.push_back(text.out.substr(at, end - at));
    at = end + 1;
  }
  ASSERT_EQ(lines.size(), cases.size() + 1);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    // Only the start of each line is fixed. The mark number and the reasons after it are not
    // compared.
    EXPECT_TRUE(lines[i].starts_with(cases[i].title + ": " + cases[i].rank + ", mark "))
        << lines[i];
  }
  EXPECT_EQ(lines.back(), "3 dangerous, 1 normal, 1 safe");
  // lines[1] is item "B common", whose reasons quote the common password.
  EXPECT_NE(lines[1].find("the common password \"password\""), std::string::npos) << lines[1];

  const Result r = RunKvl(host, {"check", file, "--format", "json"}, "pass1234\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  JsonValue root;
  JsonError error;
  ASSERT_TRUE(ParseJson(r.out, root, error)) << error.message << "\n" << r.out;
  // Find is dereferenced at once, so a missing member fails the test by crashing, not by an
  // assertion.
  const JsonValue& items = *root.Find("items");
  ASSERT_EQ(items.elements.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const JsonValue& item = items.elements[i];
    EXPECT_EQ(item.Find("title")->text, cases[i].title);
    EXPECT_EQ(item.Find("rank")->text, cases[i].rank);
    EXPECT_EQ(item.Find("mark")->kind, JsonValue::Kind::kNumber);
    EXPECT_FALSE(item.Find("reasons")->text.empty());
  }
  // Counts are compared as text, so the parser keeps a number's digits in text, as it does for
  // mark below.
  EXPECT_EQ(root.Find("dangerous")->text, "3");
  EXPECT_EQ(root.Find("normal")->text, "1");
  EXPECT_EQ(root.Find("safe")->text, "1");

  // No standard input is given, and the format error is the one reported.
  EXPECT_EQ(RunKvl(host, {"check", file, "--format", "csv"}).err,
            "kvl: unknown format 'csv' (text or json)\n");
  EXPECT_EQ(RunKvl(host, {"check", file}, "wrong\n").rc, 3);
  std::filesystem::remove(file);
}

// estimate rates a password as check rates an item holding it: the same text after the title,
// the same rank, mark and reasons in JSON; a UTF-8 line is rated as the bytes import stores.
TEST(EstimateCommand, RatesAsCheckRatesTheSamePassword) {
  const std::string file =
      (std::filesystem::temp_directory_path() / "kvl_estimate_command.kvl").string();
  std::filesystem::remove(file);
  // passwords go into the imported document and typed is what estimate reads. The last pair is the
  // same word, typed as explicit UTF-8 bytes.
  const std::vector<std::string> passwords = {
      "password", "x9#Q", "kq7Lm2vR", "X9#kq!Lm2@vR7$zPw", "qweasdzxc", "p\u00e4ssw\u00f6rd"};
  const std::vector<std::string> typed = {
      "password", "x9#Q", "kq7Lm2vR", "X9#kq!Lm2@vR7$zPw", "qweasdzxc", "p\xC3\xA4ssw\xC3\xB6rd"};
  std::string json = "{\"items\": [";
  for (std::size_t i = 0; i < passwords.size(); ++i) {
    json += std::string(i == 0 ? "" : ",") + "{\"title\": \"T" + std::to_string(i) +
            "\", \"password\": \"" + passwords[i] + "\"}";
  }
  FakeHost host;
  ASSERT_EQ(RunKvl(host, {"import", file, "--classic", "--user", "u", "--need-check"},
                   "pass1234\n" + json + "]}")
                .rc,
            0);
  const Result text = RunKvl(host, {"check", file}, "pass1234\n");
  const Result checkJson = RunKvl(host, {"check", file, "--format", "json"}, "pass1234\n");
  ASSERT_EQ(text.rc, 0) << text.err;
  JsonValue checked;
  JsonError error;
  ASSERT_TRUE(ParseJson(checkJson.out, checked, error)) << error.message;
  for (std::size_t i = 0; i < typed.size(); ++i) {
    const std::string title = "T" + std::to_string(i) + ": ";
    const std::size_t at = text.out.find(title);
    ASSERT_NE(at, std::string::npos);
    // Takes what follows "Tn: " up to and including the LF, so estimate's whole output must equal
    // that rest of check's line.
    const std::string line =
        text.out.substr(at + title.size(), text.out.find('\n', at) + 1 - at - title.size());
    const Result rated = RunKvl(host, {"estimate"}, typed[i] + "\n");
    ASSERT_EQ(rated.rc, 0) << rated.err;
    EXPECT_EQ(rated.out, line) << typed[i];
    EXPECT_EQ(rated.err, "");

    // A CRLF ending is used here to show the CR is dropped before rating.
    const Result r = RunKvl(host, {"estimate", "--format=json"}, typed[i] + "\r\n");
    JsonValue root;
    ASSERT_TRUE(ParseJson(r.out, root, error)) << error.message << "\n" << r.out;
    // Check lists items in import order, so index i matches typed[i].
    const JsonValue& item = checked.Find("items")->elements[i];
    for (const char* member : {"rank", "mark", "reasons"}) {
      EXPECT_EQ(root.Find(member)->text, item.Find(member)->text) << typed[i] << " " << member;
    }
    // Estimate's JSON has exactly rank, mark and reasons, with no title.
    EXPECT_EQ(root.members.size(), 3u);
  }
  std::filesystem::remove(file);
}

// Letters of any script are letters, counted by character: six Cyrillic letters rate as six
// Latin ones of no pattern.
TEST(EstimateCommand, RatesTheCharactersOfAnyScript) {
  FakeHost host;
  const Result cyrillic =
      RunKvl(host, {"estimate"}, "\xD0\xBF\xD0\xB0\xD1\x80\xD0\xBE\xD0\xBB\xD1\x8C\n");
  ASSERT_EQ(cyrillic.rc, 0) << cyrillic.err;
  EXPECT_EQ(cyrillic.out, RunKvl(host, {"estimate"}, "pxrlwo\n").out);
  EXPECT_EQ(cyrillic.out.rfind("dangerous, mark 59. Shorter than 8 characters.", 0), 0u)
      << cyrillic.out;
}

TEST(EstimateCommand, TakesThePasswordAsAMasterPasswordIsTaken) {
  FakeHost host;
  // On a terminal the password comes from host.typed, so the piped "ignored" is never read.
  host.terminal = true;
  host.typed = {"password"};
  Result r = RunKvl(host, {"estimate"}, "ignored\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(r.out.starts_with("dangerous, mark ")) << r.out;
  EXPECT_EQ(host.prompts, std::vector<std::string>{"Password to rate: "});

  host.terminal = false;
  // Without a terminal, empty input is a data error, while a file name or a non-text/json format
  // is a usage error.
  const std::vector<CommandCase> cases = {
      {{"estimate"}, "", kExitData, "kvl: no password given\n"},
      {{"estimate", "doc.kvl"},
       "pw\n",
       kExitUsage,
       "kvl: 'estimate' takes no file name: the password comes on standard input\n"},
      {{"estimate", "--format", "csv"},
       "pw\n",
       kExitUsage,
       "kvl: unknown format 'csv' (text or json)\n"},
  };
  for (const CommandCase& c : cases) {
    r = RunKvl(host, c.args, c.input);
    EXPECT_EQ(r.rc, c.rc) << c.args.back();
    EXPECT_EQ(r.err, c.err);
    // Every failure leaves standard output empty.
    EXPECT_EQ(r.out, "");
  }
}

// A check shows how far it is only on a terminal, spaced by the clock, and wipes its line at the
// end; what it prints is the same either way.
TEST(CheckCommand, ShowsProgressOnlyWhenStandardErrorIsATerminal) {
  const std::string file =
      (std::filesystem::temp_directory_path() / "kvl_check_progress.kvl").string();
  std::filesystem::remove(file);
  std::string json = "{\"items\": [";
  // Forty items, so the clock-paced updates can be counted.
  for (int i = 0; i < 40; ++i) {
    json += std::string(i == 0 ? "" : ",") + "{\"title\": \"T" + std::to_string(i) +
            "\", \"password\": \"pw" + std::to_string(i) + "\"}";
  }
  FakeHost host;
  ASSERT_EQ(RunKvl(host, {"import", file, "--classic", "--user", "u", "--need-check"},
                   "pass1234\n" + json + "]}")
                .rc,
            0);
  // The reference output, from the default host, that every progress case must repeat on standard
  // output.
  const std::string expected = RunKvl(host, {"check", file}, "pass1234\n").out;
  struct Case {
    bool terminal;
    std::int64_t stepMs;  // the time each item takes
    std::size_t updates;
  };
  const Case cases[] = {
      {false, 100, 0},  // a file or a pipe gets nothing
      {true, 0, 0},     // a check done at once shows nothing
      {true, 100, 13},  // every third item, the first past 250 ms
      {true, 300, 40},  // every item
  };
  for (const Case& c : cases) {
    // Each case sets whether standard error is a terminal and how far the fake clock moves per
    // item. Progress is cleared so only this run's updates are counted.
    host.stderrTerminal = c.terminal;
    host.clockStepMs = c.stepMs;
    host.progress.clear();
    const Result r = RunKvl(host, {"check", file}, "pass1234\n");
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(r.err, "");
    std::size_t updates = 0;
    // Counts each "\rchecked " update. The ++at steps past the match so the next find moves on.
    for (std::size_t at = 0; (at = host.progress.find("\rchecked ", at)) != std::string::npos;)
      ++updates, ++at;
    EXPECT_EQ(updates, c.updates) << c.stepMs << "\n" << host.progress;
    if (c.updates == 0) {
      EXPECT_EQ(host.progress, "");
      continue;
    }
    // Both progress cases include the update for two items.
    EXPECT_NE(host.progress.find("\rchecked 2 of 40"), std::string::npos) << host.progress;
    // The last update, then its wipe: as many spaces as it had characters.
    const std::size_t at = host.progress.rfind("\rchecked ");
    const std::size_t wipe = host.progress.find('\r', at + 1);
    ASSERT_NE(wipe, std::string::npos) << host.progress;
    // wipe - at - 1 is the length of the last update's text after its CR. The wipe must be exactly
    // that many spaces, between two CRs.
    EXPECT_EQ(host.progress.substr(wipe), "\r" + std::string(wipe - at - 1, ' ') + "\r");
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kvl::cli
