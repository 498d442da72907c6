// The commands over a fake terminal: what the program does cannot show these paths, since its
// tests pipe standard input.
#include "kvl/commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kvl/fake_host.h"

namespace kvl::cli {
namespace {

// Each test gets its own folder, named after the test. It is removed before and after the test so
// files from an aborted run cannot change results.
class CommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() / (std::string("kvl_commands_") + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

// One item as JSON. Most tests put a password line before it on standard input.
const std::string kItems =
    R"({"items": [{"title": "t", "password": "p", "modified": "2020-01-01"}]})";

TEST_F(CommandsTest, TerminalPasswordsAreAskedWithoutEchoAndTwiceForANewDocument) {
  const std::string file = PathOf("t.kvl");
  FakeHost host;
  host.terminal = true;
  // The two typed passwords differ, so the new document is refused and nothing is written.
  host.typed = {"abcd", "abce"};
  Result r = RunKvl(host, {"import", file, "--classic", "--user", "u"}, kItems);
  EXPECT_EQ(r.rc, kExitData);
  EXPECT_EQ(r.err, "kvl: the two master passwords differ\n");
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_EQ(host.prompts.size(), 2u);
  // Only the first prompt is fixed. It names the file to be created.
  EXPECT_EQ(host.prompts[0], "New master password for " + file + ": ");

  // Matching passwords are accepted. --need-check lets the wrong password below be detected.
  host.typed = {"abcd", "abcd"};
  r = RunKvl(host, {"import", file, "--classic", "--user", "u", "--need-check"}, kItems);
  ASSERT_EQ(r.rc, 0) << r.err;

  host.prompts.clear();
  host.typed = {"abcd"};
  r = RunKvl(host, {"list", file});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "t\n");
  // An existing document asks once.
  EXPECT_EQ(host.prompts, std::vector<std::string>{"Master password for " + file + ": "});

  host.typed = {"abcx"};
  r = RunKvl(host, {"export", file});
  EXPECT_EQ(r.rc, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kvl: " + file + ": wrong master password\n");

  // An empty typed list stands for end of input at the prompt.
  host.typed = {};  // end of input at the prompt
  r = RunKvl(host, {"export", file});
  EXPECT_EQ(r.rc, 3);
  EXPECT_EQ(r.err, "kvl: " + file + ": no master password given\n");

  // No one is asked for the password of a file that cannot be opened.
  host.prompts.clear();
  // The open fails with 1 before any prompt, so the file is opened before the password is asked.
  r = RunKvl(host, {"export", PathOf("missing.kvl")});
  EXPECT_EQ(r.rc, 1);
  EXPECT_TRUE(host.prompts.empty());
}

TEST_F(CommandsTest, PipedPasswordIsTheFirstLineWithoutItsLineEnd) {
  const std::string file = PathOf("p.kvl");
  FakeHost host;
  // The password holds a non-ASCII byte and ends in CRLF, and the CR is not part of it.
  ASSERT_EQ(RunKvl(host, {"import", file, "--classic", "--user", "u", "--need-check"},
                   "pw\xE4!\r\n" + kItems)
                .rc,
            0);
  // LF, CRLF and no line end all give the same password.
  for (const char* input : {"pw\xE4!\n", "pw\xE4!\r\n", "pw\xE4!"}) {
    const Result r = RunKvl(host, {"list", file}, input);
    EXPECT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "t\n");
  }
  // With two CRs one stays in the password, which the check words then reject.
  EXPECT_EQ(RunKvl(host, {"list", file}, "pw\xE4!\r\r\n").rc, 3);  // only one CR goes
}

TEST_F(CommandsTest, ChecksTheDocumentTextsAndPasswordBeforeWriting) {
  const std::string file = PathOf("n.kvl");
  // Every case is refused before any file is written. The last one writes to a different path, but
  // n.kvl must still not exist.
  const CommandCase cases[] = {
      {{"import", file, "--classic", "--user", ""},
       "abcd\n" + kItems,
       kExitData,
       "kvl: --user must not be empty\n"},
      {{"import", file, "--classic", "--user", "\xE2\x98\x83"},
       "abcd\n" + kItems,
       kExitData,
       "kvl: " + file +
           ": cannot be saved: user name has the character U+2603 (\xE2\x98\x83), which a "
           "classic document (Windows-1252) cannot hold; a strong document can\n"},
      {{"import", file, "--classic", "--user", "u", "--hint", std::string(256, 'h')},
       "abcd\n" + kItems,
       kExitData,
       "kvl: --hint is 256 bytes long in Windows-1252; at most 255 fit\n"},
      {{"import", file, "--classic", "--user", "u"},
       "abc\n" + kItems,
       kExitData,
       "kvl: the master password must have at least 4 bytes\n"},
      {{"import", file, "--classic", "--user", "u"},
       std::string(256, 'p') + "\n" + kItems,
       kExitData,
       "kvl: the master password must have at most 255 bytes\n"},
      {{"import", file, "--classic", "--user", "u"},
       "",
       kExitData,
       "kvl: no master password given\n"},
      {{"import", file, "--classic", "--user", "u", "--format", "csv"},
       "abcd\n" + kItems,
       kExitData,
       "kvl: malformed CSV at line 1: quote inside an unquoted field\n"},
      {{"import", PathOf("?.kvl"), "--classic", "--user", "u"},
       "abcd\n" + kItems,
       kExitUsage,
       "kvl: " + PathOf("?.kvl") +
           ": this file name cannot be expressed in the system's code page\n"},
  };
  for (const CommandCase& c : cases) {
    FakeHost host;
    const Result r = RunKvl(host, c.args, c.input);
    EXPECT_EQ(r.rc, c.rc) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// Texts in every script: a strong document keeps them byte for byte through import, show, search,
// edit and export; a classic one refuses them at the save, naming the item.
TEST_F(CommandsTest, StrongDocumentsTakeAnyScriptAndClassicOnesNameWhatTheyCannotHold) {
  const std::string bank = "\xE9\x8A\x80\xE8\xA1\x8C";                           // 銀行
  const std::string hello = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82";  // Привет
  const std::string arabic = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";                 // سلام
  const std::string smile = "\xF0\x9F\x98\x80";
  const std::string password = hello + smile;  // a UTF-8 master password
  const std::string items = "title,user,password,comment,modified\r\n" + bank + "," + hello + "," +
                            smile + "," + arabic + ",2024-05-17\r\n";
  const std::string strong = PathOf("strong.kvl");
  FakeHost host;
  // The document is imported without --classic. Non-ASCII user, hint and texts are stored, and the
  // master password itself is UTF-8.
  Result r = RunKvl(host, {"import", strong, "--user", hello, "--hint", bank, "--format", "csv"},
                    password + "\n" + items);
  ASSERT_EQ(r.rc, 0) << r.err;
  r = RunKvl(host, {"export", strong, "--format", "csv"}, password + "\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  // The CSV export must equal the input byte for byte, header and CRLF ends included.
  EXPECT_EQ(r.out, items);
  r = RunKvl(host, {"search", strong, hello}, password + "\n");
  // The search matches the user field and prints the item's title.
  EXPECT_EQ(r.out, bank + "\n");
  // The item is addressed by its title. After the edit, the list still shows that one title.
  r = RunKvl(host, {"edit", strong, bank, "--comment", smile + arabic}, password + "\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  r = RunKvl(host, {"list", strong}, password + "\n");
  EXPECT_EQ(r.out, bank + "\n");
  r = RunKvl(host, {"info", strong});
  EXPECT_NE(r.out.find("user: \"" + hello + "\"\nhint: \"" + bank + "\""), std::string::npos)
      << r.out;

  const std::string classic = PathOf("classic.kvl");
  // The same items in a classic document are refused at the save. The message names the item by
  // title, the field and the first character that cannot be held.
  r = RunKvl(host, {"import", classic, "--classic", "--user", "u", "--format", "csv"},
             "pass1234\n" + items);
  EXPECT_EQ(r.rc, kExitData);
  EXPECT_EQ(r.err, "kvl: " + classic + ": cannot be saved: item \"" + bank +
                       "\": title has the character U+9280 (\xE9\x8A\x80), which a classic "
                       "document (Windows-1252) cannot hold; a strong document can\n");
  EXPECT_FALSE(std::filesystem::exists(classic));
}

TEST_F(CommandsTest, ReportsAFailedSaveWithTheSystemsReason) {
  FakeHost host;
  // The folder does not exist, so the save fails with the system's reason as an I/O error.
  const std::string file = PathOf("missing-folder/x.kvl");
  const Result r = RunKvl(host, {"import", file, "--classic", "--user", "u"}, "abcd\n" + kItems);
  EXPECT_EQ(r.rc, kExitIo);
  EXPECT_TRUE(r.err.starts_with("kvl: " + file + ": cannot be saved: system error ")) << r.err;
  // The whole message is one line ending in its only LF.
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1);
}

// Without check words kvl cannot tell a wrong password, so it says so on every read; with them a
// wrong password is an error and a right one needs no word.
TEST_F(CommandsTest, ReadsOfAnUncheckedDocumentWarnThatAWrongPasswordGoesUnnoticed) {
  // The two documents differ only by --need-check.
  const std::string unchecked = PathOf("unchecked.kvl"), checked = PathOf("checked.kvl");
  FakeHost host;
  ASSERT_EQ(RunKvl(host, {"import", unchecked, "--classic", "--user", "u"}, "abcd\n" + kItems).rc,
            0);
  ASSERT_EQ(RunKvl(host, {"import", checked, "--classic", "--user", "u", "--need-check"},
                   "abcd\n" + kItems)
                .rc,
            0);
  const std::string warning =
      ": warning: this document does not check its master password, so a wrong one gives "
      "unreadable text instead of an error\n";
  struct Case {
    std::vector<std::string> args;
    std::string password;
    int rc;
    std::string err;
  };
  // The unchecked document warns even with the right password. info reads no password and so gives
  // no warning.
  const Case cases[] = {
      {{"list", unchecked}, "abcd", 0, "kvl: " + unchecked + warning},
      {{"list", unchecked}, "abcx", 0, "kvl: " + unchecked + warning},
      {{"export", unchecked}, "abcx", 0, "kvl: " + unchecked + warning},
      {{"export", unchecked, "--format", "csv"}, "abcd", 0, "kvl: " + unchecked + warning},
      {{"info", unchecked}, "", 0, ""},
      {{"list", checked}, "abcd", 0, ""},
      {{"export", checked}, "abcd", 0, ""},
      {{"export", checked}, "abcx", 3, "kvl: " + checked + ": wrong master password\n"},
      // A read that fails after the open prints its error alone.
      {{"show", unchecked, "Missing"},
       "abcd",
       65,
       "kvl: " + unchecked + ": no item has the title \"Missing\"\n"},
  };
  for (const Case& c : cases) {
    const Result r = RunKvl(host, c.args, c.password + "\n");
    EXPECT_EQ(r.rc, c.rc) << c.args[0] << " " << c.args[1] << " " << c.password;
    EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1] << " " << c.password;
    // Output is empty exactly when the command failed.
    EXPECT_EQ(r.out.empty(), c.rc != 0) << c.args[0] << " " << c.args[1] << " " << c.password;
  }
}

TEST_F(CommandsTest, InfoNeedsNoPassword) {
  const std::string file = PathOf("i.kvl");
  FakeHost host;
  ASSERT_EQ(
      RunKvl(host, {"import", file, "--classic", "--user", "Ann\xC3\xA4", "--hint", "a \"hint\""},
             "abcd\n" + kItems)
          .rc,
      0);
  const Result r = RunKvl(host, {"info", file});
  EXPECT_EQ(r.rc, 0) << r.err;
  // The user's non-ASCII bytes are printed as stored, and quotes in the hint are escaped with a
  // backslash.
  EXPECT_EQ(r.out,
            "user: \"Ann\xC3\xA4\"\nhint: \"a \\\"hint\\\"\"\nformat: classic\nneed_check: "
            "false\nitems: 1\n");
  EXPECT_TRUE(host.prompts.empty());
}

// A folder is named as one, on every system (Windows opens a folder only when asked to).
TEST_F(CommandsTest, InfoNamesAFolderAsAFolder) {
  const std::string folder = PathOf("folder.kvl");
  std::filesystem::create_directory(folder);
  FakeHost host;
  const Result r = RunKvl(host, {"info", folder});
  EXPECT_EQ(r.rc, 2);
  EXPECT_NE(r.err.find("is a folder"), std::string::npos) << r.err;
}

// Each strong step runs the key derivation at the costs fitted (by the fake host: a MiB above the
// defaults): a few seconds in all.
TEST_F(CommandsTest, ConvertsBothWaysAndInfoTellsTheFormat) {
  const std::string file = PathOf("c.kvl");
  FakeHost host;
  // --strong is given explicitly.
  ASSERT_EQ(RunKvl(host, {"import", file, "--user", "Ann", "--strong"}, "abcd\n" + kItems).rc, 0);
  const std::string head = "user: \"Ann\"\nhint: \"\"\n";
  Result r = RunKvl(host, {"info", file});
  // 132096 KiB is 131072 + 1024, the MiB that the fake host's fit adds to the default memory cost.
  EXPECT_EQ(r.out, head +
                       "format: strong\nkdf: argon2id\npasses: 3\nmemory_kib: 132096\nlanes: 2\n"
                       "derivation_ms: 0\ncipher: aes-256-gcm\n");
  const std::string exported = RunKvl(host, {"export", file}, "abcd\n").out;
  EXPECT_NE(exported.find("\"password\": \"p\""), std::string::npos) << exported;

  // The strong document rejects the wrong password with 3.
  r = RunKvl(host, {"convert", file, "--to", "classic"}, "wrong\n");
  EXPECT_EQ(r.rc, 3);
  EXPECT_EQ(r.err, "kvl: " + file + ": wrong master password\n");
  // The strong document proves the password; the classic one it becomes (it was imported
  // without check words) does not, so converting that back needs --force.
  r = RunKvl(host, {"convert", file, "--to", "classic"}, "abcd\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(RunKvl(host, {"export", file}, "abcd\n").out, exported);
  // Going from the classic document back to strong without --force is refused as a data error.
  r = RunKvl(host, {"convert", file, "--to", "strong"}, "abcd\n");
  EXPECT_EQ(r.rc, kExitData);
  // With --force both directions succeed, and each export still equals the first.
  for (const char* to : {"strong", "classic"}) {
    r = RunKvl(host, {"convert", file, "--to", to, "--force"}, "abcd\n");
    ASSERT_EQ(r.rc, 0) << to << r.err;
    EXPECT_EQ(RunKvl(host, {"export", file}, "abcd\n").out, exported) << to;
  }
  EXPECT_EQ(RunKvl(host, {"info", file}).out,
            head + "format: classic\nneed_check: false\nitems: 1\n");
  // No terminal is set, so every password came from standard input and no prompt was shown.
  EXPECT_TRUE(host.prompts.empty());
}

TEST(ReadLine, EndsAtLfAndDropsOneCr) {
  // The last line has no LF and is still returned, and the empty line between LFs is kept as "".
  std::istringstream in("one\r\ntwo\n\nthree");
  std::string line;
  std::vector<std::string> lines;
  while (ReadLine(in, line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three"}));
}

}  // namespace
}  // namespace kvl::cli
