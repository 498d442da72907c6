/*
 * Tests the `kvl generate` command through `RunGenerate`, which takes the argument strings and a
 * random source, writes one password per line to `out` and any diagnostic to `err`, and returns an
 * exit code. `GenerateItemPassword`, which serves `add --generate`, is checked against the same
 * lengths, and `cli::Run` is checked to reach `generate` and its help text. Every case builds its
 * own `test::SeededRandom`, so each run draws the same values. Problems fall into two groups:
 * options that parse but allow no password return 1, and malformed arguments return `kExitUsage`.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "kvl/commands.h"
#include "kvl/generate.h"
#include "support/fake_services.h"

namespace kvl::cli {
namespace {

// Splits on newlines; a final newline adds no empty entry, so "ab\ncd\n" gives two lines and empty
// text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// With no arguments, one password of exactly 8 small letters comes out, and `err` stays empty.
TEST(KvlGenerate, DefaultsAreMintorsFirstStart) {
  test::SeededRandom random;
  std::string out, err;
  // The assertion stops the test before `lines[0]` is read from failed output; `err` is printed to
  // explain the failure.
  ASSERT_EQ(RunGenerate({}, random, out, err), 0) << err;
  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 8u);
  for (char c : lines[0]) EXPECT_TRUE(c >= 'a' && c <= 'z') << lines[0];
  EXPECT_EQ(err, "");
}

// Both "--opt value" and "--opt=value" forms appear, so both must parse.
TEST(KvlGenerate, FlagsSetTheOptions) {
  test::SeededRandom random;
  std::string out, err;
  ASSERT_EQ(
      RunGenerate({"--count", "20", "--small=off", "--number", "on", "--number-min", "3", "--sign",
                   "on", "--fixed-length", "off", "--length-min", "4", "--length-max=6"},
                  random, out, err),
      0)
      << err;
  const auto lines = Lines(out);
  ASSERT_EQ(lines.size(), 20u);
  for (const std::string& line : lines) {
    EXPECT_GE(line.size(), 4u);
    EXPECT_LE(line.size(), 6u);
    int digits = 0;
    for (char c : line) {
      // `--small=off` means not one letter from a to z may appear, while `--number-min 3` requires
      // at least three digits.
      EXPECT_FALSE(c >= 'a' && c <= 'z') << line;
      digits += c >= '0' && c <= '9';
    }
    EXPECT_GE(digits, 3) << line;
  }
}

// A class maximum the user did not give follows the length, for generate and add --generate.
TEST(KvlGenerate, AnyLengthFitsTheDefaults) {
  // `shortest` and `longest` bound the password length each case must give.
  struct Case {
    std::vector<std::string> args;
    std::size_t shortest;
    std::size_t longest;
  };
  // For `--length=300` with `--number-max=20`, the small class alone must supply at least 280
  // characters, so its maximum must follow the length rather than keep its default.
  const Case cases[] = {
      {{"--length=12"}, 12, 12},
      {{"--length=16", "--capital=on"}, 16, 16},
      {{"--length=300", "--number=on", "--number-max=20"}, 300, 300},
      {{"--fixed-length=off", "--length-min=11", "--length-max=40"}, 11, 40},
  };
  for (const Case& c : cases) {
    test::SeededRandom random;
    std::string out, err;
    ASSERT_EQ(RunGenerate(c.args, random, out, err), 0) << c.args[0] << ": " << err;
    // Each printed password ends in '\n'; removing it leaves the password's own length to check.
    ASSERT_EQ(out.back(), '\n');
    out.pop_back();
    EXPECT_GE(out.size(), c.shortest) << out;
    EXPECT_LE(out.size(), c.longest) << out;
    std::string password;
    // The same arguments go to `GenerateItemPassword`, which returns a single password with no
    // newline.
    ASSERT_EQ(GenerateItemPassword(c.args, random, password, err), 0) << err;
    EXPECT_GE(password.size(), c.shortest);
    EXPECT_LE(password.size(), c.longest);
  }
}

TEST(KvlGenerate, RefusesWhatItCannotDo) {
  struct Case {
    std::vector<std::string> args;
    int code;
    const char* message;
  };
  // Minimum sums over the length give 1, e.g. 3 + 2 = 5 above `--length` 4; a lone class is named
  // without an "=" total. Parse errors give `kExitUsage`.
  const Case cases[] = {
      {{"--small", "off"},
       1,
       "kvl: Can't generate password with the options: no character class is on (--small, "
       "--capital, --number or --sign).\n"},
      {{"--length", "4", "--small-min", "3", "--number", "on", "--number-min", "2"},
       1,
       "kvl: Can't generate password with the options: the classes' minimums add up to more "
       "than --length 4: --small-min 3 + --number-min 2 = 5.\n"},
      {{"--fixed-length", "off", "--length-min=3", "--length-max=4", "--sign", "on", "--sign-min",
        "5"},
       1,
       "kvl: Can't generate password with the options: the classes' minimums add up to more "
       "than --length-max 4: --sign-min 5.\n"},
      {{"--length", "12", "--small-max", "10"},
       1,
       "kvl: Can't generate password with the options: the classes' maximums add up to less "
       "than --length 12: --small-max 10.\n"},
      {{"--fixed-length", "off", "--length-min", "25", "--length-max", "30", "--small-max", "10",
        "--number", "on", "--number-max", "5"},
       1,
       "kvl: Can't generate password with the options: the classes' maximums add up to less "
       "than --length-min 25: --small-max 10 + --number-max 5 = 15.\n"},
      {{"--length", "12", "--small-max", "5", "--capital", "on", "--capital-max", "5"},
       1,
       "kvl: Can't generate password with the options: the classes' maximums add up to less "
       "than --length 12: --small-max 5 + --capital-max 5 = 10.\n"},
      {{"--small-min", "6", "--small-max", "5"},
       1,
       "kvl: Can't generate password with the options: --small-min 6 is above --small-max 5.\n"},
      {{"--fixed-length", "off", "--length-min", "9", "--length-max", "7"},
       1,
       "kvl: Can't generate password with the options: --length-min 9 is above --length-max "
       "7.\n"},
      {{"--small", "yes"}, kExitUsage, "kvl: option '--small' takes on or off, not 'yes'\n"},
      {{"--length", "0"},
       kExitUsage,
       "kvl: option '--length' takes a number from 1 to 32767, not '0'\n"},
      {{"--sign-max", "7x"},
       kExitUsage,
       "kvl: option '--sign-max' takes a number from 0 to 32767, not '7x'\n"},
      {{"--count"}, kExitUsage, "kvl: option '--count' needs a value\n"},
      {{"--count", "2", "--count", "3"}, kExitUsage, "kvl: option '--count' given twice\n"},
      {{"--colour", "red"},
       kExitUsage,
       "kvl: unknown option '--colour' for 'generate' (try 'kvl generate --help')\n"},
      {{"file.kvl"},
       kExitUsage,
       "kvl: 'generate' takes no file name ('file.kvl') (try 'kvl generate --help')\n"},
  };
  for (const Case& c : cases) {
    test::SeededRandom random;
    std::string out, err;
    // The expected message is streamed so a failing case can be identified.
    EXPECT_EQ(RunGenerate(c.args, random, out, err), c.code) << c.message;
    EXPECT_EQ(err, c.message);
    // No case may print a partial password before it fails.
    EXPECT_EQ(out, "");
  }
}

TEST(KvlGenerate, IsACommandOfKvl) {
  // Every host call fails or returns nothing, and `generate` and its help must still succeed with
  // such a host.
  struct NoHost final : Host {
    bool StdinIsTerminal() override { return false; }
    bool ReadHiddenLine(std::string_view, std::string&) override { return false; }
    bool NativePath(const std::string&, std::string&) override { return false; }
    std::string ErrorText(int) override { return {}; }
    int EnsureFolder(const std::string&) override { return 1; }
  } host;
  std::istringstream in;
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"generate", "--help"}, {"help", "generate"}}) {
    std::string out, err;
    EXPECT_EQ(cli::Run(args, host, in, out, err), 0);
    EXPECT_EQ(out, GenerateHelpText());
  }
  std::string out, err;
  // Through `cli::Run`, `--count 3` prints three passwords.
  EXPECT_EQ(cli::Run({"generate", "--count", "3"}, host, in, out, err), 0) << err;
  EXPECT_EQ(Lines(out).size(), 3u);
}

}  // namespace
}  // namespace kvl::cli
