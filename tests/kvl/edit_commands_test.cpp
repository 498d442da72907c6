// The commands that read one item or change a document, run as scripts run them (the passwords
// piped), each checked by what a second command then finds in the document.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/pass_list.h"
#include "kvl/exchange.h"
#include "kvl/fake_host.h"
#include "kvl/strong_costs.h"
#include "support/fake_services.h"

namespace kvl::cli {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "pass1234";
const std::string kOtherPassword = "other pw";

// Builds the JSON that import reads from stdin after the master password line, one item per title
// with fields made from it. For {"Bank"} the item is title "Bank", user "user of Bank", password
// "pw4Bank", comment "about Bank", modified 2020-02-03. Titles are pasted in unescaped, so they
// must hold no quote or backslash.
std::string Json(const std::vector<std::string>& titles) {
  std::string json = R"({"items": [)";
  for (std::size_t i = 0; i < titles.size(); ++i) {
    // The separator goes before every item but the first. The std::string wrap is needed because
    // two string literals cannot be joined with +.
    json += (i ? ", " : "") + std::string(R"({"title": ")") + titles[i] +
            R"(", "user": "user of )" + titles[i] + R"(", "password": "pw4)" + titles[i] +
            R"(", "comment": "about )" + titles[i] + R"(", "modified": "2020-02-03"})";
  }
  return json + "]}";
}

// Opens in binary mode so the comparisons of whole files see every byte as saved, with no line-end
// translation.
std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Writes a document that checks its password, of items "Title:password" (user "u", no comment).
void WriteDocument(const std::string& path, const std::string& password,
                   const std::vector<std::string>& items) {
  // Builds the document through TPassList directly rather than through kvl, so a test controls
  // each item's exact password. Each text is split at its first ':'. A text with no colon would
  // make find return npos, and npos + 1 wraps to 0, so the whole text would become both title and
  // password.
  TPassList list;
  list.UserName = "Ann";
  list.MasterPassword = password;
  for (const std::string& text : items) {
    TPassItem item;
    item.Title = text.substr(0, text.find(':'));
    item.User = "u";
    item.Password = text.substr(text.find(':') + 1);
    item.Modified = EncodeDate(2020, 2, 3);
    list.AddItem(item);
  }
  // Being an ASSERT inside a void helper, a failed save ends only this helper, not the calling
  // test.
  ASSERT_EQ(list.SaveFile(path), 0);
}

// The items of a document as "Title:password", in its order.
std::vector<std::string> Contents(const std::string& path, const std::string& password) {
  TPassList list;
  list.MasterPassword = password;
  // EXPECT rather than ASSERT, so a document that will not open gives an empty list that the
  // caller's comparison then reports.
  EXPECT_EQ(list.OpenFile(path), kOpenOk);
  std::vector<std::string> items;
  // Items are numbered from 1 through ItemCount inclusive.
  for (int i = 1; i <= list.ItemCount(); ++i) {
    items.push_back(list.GetItem(i)->Title + ":" + list.GetItem(i)->Password);
  }
  return items;
}

class EditCommands : public ::testing::Test {
 protected:
  // Each test gets its own folder named after it in the temp directory, so tests never see each
  // other's files. Clearing it first removes what an earlier, interrupted run left behind.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("kvl_edit_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    doc_ = PathOf("doc.kvl");
    other_ = PathOf("other.kvl");
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

  // doc.kvl holds Bank, MAIL, Mail and Shop; other.kvl holds Mail and Zed.
  void MakeDocuments() {
    // Both files are removed first because import refuses to replace an existing file without
    // --force.
    fs::remove(doc_);
    fs::remove(other_);
    // --need-check makes a wrong master password fail with code 3 instead of opening. MAIL and
    // Mail differ only in case, which the lookup cases below rely on to make a folded title match
    // two items.
    ASSERT_EQ(
        RunKvl(host_, {"import", doc_, "--classic", "--user", "Ann", "--hint", "h", "--need-check"},
               kPassword + "\n" + Json({"Bank", "MAIL", "Mail", "Shop"}))
            .rc,
        0);
    ASSERT_EQ(RunKvl(host_, {"import", other_, "--classic", "--user", "Bob", "--need-check"},
                     kOtherPassword + "\n" + Json({"Mail", "Zed"}))
                  .rc,
              0);
  }

  // Lists a document's titles, one per line, by running kvl's list command with the password
  // piped.
  std::string Titles(const std::string& file, const std::string& password = kPassword) {
    const Result r = RunKvl(host_, {"list", file}, password + "\n");
    EXPECT_EQ(r.rc, 0) << r.err;
    return r.out;
  }

  // The commands in this fixture work on real files in dir_, as the checks with fs::exists and
  // ReadWhole show.
  FakeHost host_;
  fs::path dir_;
  std::string doc_;
  std::string other_;
};

// Each case rebuilds both documents, runs one command that must succeed silently on stderr, and
// compares its stdout. Where thenArgs is given, a second command then shows what the first one
// changed.
TEST_F(EditCommands, MainRoads) {
  // add and edit stamp the item's modified date with today's date, so the expected output is built
  // at run time.
  const std::string today = FormatDate(Today());
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string out;
    std::vector<std::string> thenArgs;  // a command that shows the effect, with kPassword piped
    std::string thenOut;
  };
  const std::string p = kPassword + "\n";
  // As these cases show, lookup by title falls back to case folding when no title matches exactly
  // ("bank" finds Bank). Search is case-sensitive ("ai" and "Mail" miss MAIL) and also looks at
  // item passwords, the only place "pw4" appears.
  const Case cases[] = {
      {{"show", doc_, "Bank"},
       p,
       "title: \"Bank\"\nuser: \"user of Bank\"\npassword: ********\ncomment: \"about Bank\"\n"
       "modified: 2020-02-03\n",
       {},
       ""},
      {{"show", doc_, "--show-password", "bank"},
       p,
       "title: \"Bank\"\nuser: \"user of Bank\"\npassword: \"pw4Bank\"\ncomment: \"about Bank\"\n"
       "modified: 2020-02-03\n",
       {},
       ""},
      {{"show", doc_, "MAIL"}, p, "", {}, ""},  // checked below by its first line
      {{"search", doc_, "ai"}, p, "Mail\n", {}, ""},
      {{"search", doc_, "pw4"}, p, "Bank\nMAIL\nMail\nShop\n", {}, ""},
      {{"search", doc_, "Mail"}, p, "Mail\n", {}, ""},
      {{"search", doc_, "nowhere"}, p, "", {}, ""},
      {{"add", doc_, "Zoo", "--user", "z\xC3\xA4", "--comment", "c"},
       p + "zoo\xE2\x82\xAC\n",
       "",
       {"show", doc_, "Zoo", "--show-password"},
       "title: \"Zoo\"\nuser: \"z\xC3\xA4\"\npassword: \"zoo\xE2\x82\xAC\"\ncomment: \"c\"\n"
       "modified: " +
           today + "\n"},
      {{"add", doc_, "Empty"},
       p + "\n",
       "",
       {"show", doc_, "Empty", "--show-password"},
       "title: \"Empty\"\nuser: \"\"\npassword: \"\"\ncomment: \"\"\nmodified: " + today + "\n"},
      {{"edit", doc_, "Shop", "--title", "Post", "--password-from-stdin"},
       p + "new\n",
       "",
       {"show", doc_, "Post", "--show-password"},
       "title: \"Post\"\nuser: \"user of Shop\"\npassword: \"new\"\ncomment: \"about Shop\"\n"
       "modified: " +
           today + "\n"},
      {{"edit", doc_, "Bank", "--title", "Bank", "--comment", ""},
       p,
       "",
       {"show", doc_, "Bank"},
       "title: \"Bank\"\nuser: \"user of Bank\"\npassword: ********\ncomment: \"\"\nmodified: " +
           today + "\n"},
      {{"rm", doc_, "MAIL"}, p, "", {"list", doc_}, "Bank\nMail\nShop\n"},
  };
  for (const Case& c : cases) {
    MakeDocuments();
    // A short label for failure messages: the command and its last argument.
    const std::string what = c.args[0] + " " + c.args.back();
    const Result r = RunKvl(host_, c.args, c.input);
    ASSERT_EQ(r.rc, 0) << what << ": " << r.err;
    EXPECT_EQ(r.err, "") << what;
    // For this case only the title line is compared, which is enough to show that the exact title
    // was picked over the two folded matches.
    if (c.args[0] == "show" && c.args[2] == "MAIL") {
      EXPECT_TRUE(r.out.starts_with("title: \"MAIL\"\n")) << r.out;  // exact beats folded
    } else {
      EXPECT_EQ(r.out, c.out) << what;
    }
    if (c.thenArgs.empty()) continue;
    // The follow-up is always run with kPassword piped, which holds because no case here changes
    // the master password.
    const Result then = RunKvl(host_, c.thenArgs, p);
    EXPECT_EQ(then.rc, 0) << what << ": " << then.err;
    EXPECT_EQ(then.out, c.thenOut) << what;
  }
}

// Every case must fail with its own exit code and message, print nothing on stdout, and leave
// doc.kvl byte for byte. A wrong master password gives code 3. Messages about the document carry
// the prefix f; messages about arguments alone do not.
TEST_F(EditCommands, ErrorsLeaveTheDocumentByteForByte) {
  const std::string p = kPassword + "\n";
  // The "kvl: FILE: " prefix that messages about the document itself begin with.
  const std::string f = "kvl: " + doc_ + ": ";
  const CommandCase cases[] = {
      {{"show", doc_, "mail"},
       p,
       kExitData,
       f + "the title \"mail\" matches 2 items: item 2 \"MAIL\", item 3 \"Mail\"; pick one "
           "with --index 1 to 2\n"},
      {{"show", doc_, "Nope"}, p, kExitData, f + "no item has the title \"Nope\"\n"},
      {{"show", doc_, "Bank"}, "wrong\n", 3, f + "wrong master password\n"},
      {{"add", doc_, "Bank"},
       p + "x\n",
       kExitData,
       f + "the title \"Bank\" already exists; pick another title\n"},
      {{"add", doc_, ""}, p + "x\n", kExitData, "kvl: the title must not be empty\n"},
      {{"add", doc_, std::string(256, 't')},
       p + "x\n",
       kExitData,
       "kvl: the title is 256 bytes long in Windows-1252; at most 255 fit\n"},
      {{"add", doc_, "New", "--user", "\xE2\x98\x83"},
       p + "x\n",
       kExitData,
       f + "cannot be saved: item \"New\": user has the character U+2603 (\xE2\x98\x83), which a "
           "classic document (Windows-1252) cannot hold; a strong document can\n"},
      {{"add", doc_, "New"}, "wrong\nx\n", 3, f + "wrong master password\n"},
      {{"add", doc_, "New"}, p, kExitData, "kvl: no password given for the item\n"},
      {{"add", doc_, "New"},
       p + "\xE2\x98\x83\n",
       kExitData,
       // No piece of the password is shown.
       f + "cannot be saved: item \"New\": password has a character which a classic document "
           "(Windows-1252) cannot hold; a strong document can\n"},
      {{"add", doc_, "New", "--generate", "--small", "off"},
       p,
       kExitData,
       "kvl: Can't generate password with the options: no character class is on (--small, "
       "--capital, --number or --sign).\n"},
      {{"add", doc_, "New", "--length", "5"},
       p,
       kExitUsage,
       "kvl: option '--length' needs --generate\n"},
      {{"add", doc_, "New", "--generate", "--count", "2"},
       p,
       kExitUsage,
       "kvl: unknown option '--count' for 'add' (try 'kvl add --help')\n"},
      {{"add", doc_}, p, kExitUsage, "kvl: 'add' takes FILE TITLE (1 given)\n"},
      {{"edit", doc_, "Bank"},
       p,
       kExitUsage,
       "kvl: 'edit' needs at least one of --title, --user, --comment, --password-from-stdin\n"},
      {{"edit", doc_, "Bank", "--title", "Mail"},
       p,
       kExitData,
       f + "the title \"Mail\" already exists; pick another title\n"},
      {{"edit", doc_, "Bank", "--title", ""}, p, kExitData, "kvl: the title must not be empty\n"},
      {{"edit", doc_, "Nope", "--user", "x"}, p, kExitData, f + "no item has the title \"Nope\"\n"},
      {{"edit", doc_, "Bank", "--password-from-stdin"},
       p,
       kExitData,
       "kvl: no password given for the item\n"},
      {{"rm", doc_, "mail"},
       p,
       kExitData,
       f + "the title \"mail\" matches 2 items: item 2 \"MAIL\", item 3 \"Mail\"; pick one "
           "with --index 1 to 2\n"},
      {{"rm", doc_, "Bank"}, "", 3, f + "no master password given\n"},
      {{"passwd", doc_},
       p + "abc\n",
       kExitData,
       "kvl: the master password must have at least 4 bytes\n"},
      {{"passwd", doc_}, p, kExitData, "kvl: no master password given\n"},
      {{"passwd", doc_}, "wrong\nnew password\n", 3, f + "wrong master password\n"},
      {{"merge", doc_, PathOf("none.kvl")},
       p,
       1,
       "kvl: " + PathOf("none.kvl") + ": does not exist\n"},
      {{"merge", doc_, other_}, p + "wrong\n", 3, "kvl: " + other_ + ": wrong master password\n"},
      {{"merge", doc_, "?.kvl"},
       p,
       kExitUsage,
       "kvl: ?.kvl: this file name cannot be expressed in the system's code page\n"},
      {{"merge", doc_, other_, "--base", PathOf("none.kvl")},
       p + kOtherPassword + "\n",
       1,
       "kvl: " + PathOf("none.kvl") + ": does not exist\n"},
      // BASE does not open with FILE's password, so its own is asked.
      {{"merge", doc_, other_, "--base", other_},
       p + kOtherPassword + "\nwrong\n",
       3,
       "kvl: " + other_ + ": wrong master password\n"},
      {{"merge", doc_, other_, "--base", "?.kvl"},
       p,
       kExitUsage,
       "kvl: ?.kvl: this file name cannot be expressed in the system's code page\n"},
  };
  // The documents are made only once, since no case may change them; each case is checked against
  // the same bytes.
  MakeDocuments();
  const std::string before = ReadWhole(doc_);
  for (const CommandCase& c : cases) {
    // The label includes the expected message, because several cases share a command and last
    // argument.
    const std::string what = c.args[0] + " " + c.args.back() + " " + c.err;
    const Result r = RunKvl(host_, c.args, c.input);
    EXPECT_EQ(r.rc, c.rc) << what;
    EXPECT_EQ(r.err, c.err) << what;
    EXPECT_EQ(r.out, "") << what;
    EXPECT_EQ(ReadWhole(doc_), before) << what;
  }
  // Only doc.kvl and other.kvl may remain. A temporary file, a partly written backup or a created
  // none.kvl would raise the count above 2.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// Adding an item and removing it again must leave the export exactly as it was, with no trace of
// the generated item. Both option spellings, "--length=20" and "--capital on", are exercised.
TEST_F(EditCommands, AddThenRemoveExportsExactlyAsBefore) {
  MakeDocuments();
  const std::string p = kPassword + "\n";
  const Result before = RunKvl(host_, {"export", doc_}, p);
  ASSERT_EQ(before.rc, 0);
  ASSERT_EQ(RunKvl(host_,
                   {"add", doc_, "Temp", "--user", "t", "--generate", "--length=20", "--capital",
                    "on", "--sign=on"},
                   p)
                .rc,
            0);
  const Result shown = RunKvl(host_, {"show", doc_, "Temp", "--show-password"}, p);
  ASSERT_EQ(shown.rc, 0) << shown.err;
  // The shown password starts 11 characters after "password: \"" begins, which is that marker's
  // length.
  const std::size_t at = shown.out.find("password: \"");
  ASSERT_NE(at, std::string::npos);
  // The shown password may be longer than the 20 generated characters because of escapes, so only
  // a lower bound holds.
  EXPECT_GE(shown.out.find("\"\n", at + 11) - (at + 11), 20u);  // escapes may lengthen it
  ASSERT_EQ(RunKvl(host_, {"rm", doc_, "Temp"}, p).rc, 0);
  EXPECT_EQ(RunKvl(host_, {"export", doc_}, p).out, before.out);
}

// After passwd the old password fails with code 3 and the new one lists all four items. info needs
// no password, so it confirms the hint and the other header fields were kept.
TEST_F(EditCommands, PasswdChangesThePasswordAndTheHint) {
  MakeDocuments();
  // The old master password comes first on stdin, then the new one.
  ASSERT_EQ(RunKvl(host_, {"passwd", doc_, "--hint", "fresh"}, kPassword + "\nnew password\n").rc,
            0);
  EXPECT_EQ(RunKvl(host_, {"list", doc_}, kPassword + "\n").rc, 3);
  EXPECT_EQ(Titles(doc_, "new password"), "Bank\nMAIL\nMail\nShop\n");
  EXPECT_EQ(RunKvl(host_, {"info", doc_}).out,
            "user: \"Ann\"\nhint: \"fresh\"\nformat: classic\nneed_check: true\nitems: 4\n");
  // Without --hint the hint stays.
  ASSERT_EQ(RunKvl(host_, {"passwd", doc_}, "new password\n" + kPassword + "\n").rc, 0);
  EXPECT_EQ(RunKvl(host_, {"info", doc_}).out,
            "user: \"Ann\"\nhint: \"fresh\"\nformat: classic\nneed_check: true\nitems: 4\n");
}

// The date folder name is built here with snprintf, independently of FormatDate, so the folder
// layout is checked against a separate formatting of today's date.
TEST_F(EditCommands, BackupGoesUnderTheDateFolderWithTheDocumentsName) {
  MakeDocuments();
  const CalendarDate today = DecodeDate(Today());
  char date[16];
  // 16 bytes hold "YYYY-MM-DD" and its terminator with room to spare.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.Year, today.Month, today.Day);
  const std::string p = kPassword + "\n";
  // The second folder is nested and ends in a slash, so missing parent folders are created and a
  // trailing separator is accepted.
  for (const std::string& folder : {PathOf("backups"), PathOf("deep/er/")}) {
    ASSERT_EQ(RunKvl(host_, {"rm", doc_, "Shop", "--backup", folder}, p).rc, 0);
    const fs::path copy = fs::path(folder) / date / "doc.kvl";
    ASSERT_TRUE(fs::exists(copy)) << copy;
    // The backup lists the same titles as the document after the removal, so it is a copy of what
    // was saved, not of what was read.
    EXPECT_EQ(Titles(copy.string()), Titles(doc_));
    // Restores Shop for the next folder and for the checks after the loop.
    MakeDocuments();
  }
  // Without --backup nothing else is written.
  ASSERT_EQ(RunKvl(host_, {"rm", doc_, "Shop"}, p).rc, 0);
  // Four entries: doc.kvl, other.kvl, and the two backup folders made by the loop.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 4);

  // A backup that cannot be written is reported; the document itself was saved.
  MakeDocuments();
  // A plain file where the backup folder should go makes that folder impossible to create.
  std::ofstream(PathOf("file")) << "x";
  const Result r = RunKvl(host_, {"rm", doc_, "Bank", "--backup", PathOf("file")}, p);
  EXPECT_EQ(r.rc, kExitIo);
  EXPECT_TRUE(r.err.starts_with("kvl: the document was saved, but the backup folder ")) << r.err;
  // Bank is gone, so the document's own save went through even though its backup failed with
  // kExitIo.
  EXPECT_EQ(Titles(doc_), "MAIL\nMail\nShop\n");
}

// Without --need-check the document cannot tell a wrong master password from a right one. So rm is
// refused for a right password and a mistyped one alike, and runs only with --force, which then
// prints the warning instead.
TEST_F(EditCommands, ADocumentWithoutPasswordCheckingChangesOnlyWithForce) {
  ASSERT_EQ(RunKvl(host_, {"import", doc_, "--classic", "--user", "u"},
                   kPassword + "\n" + Json({"A", "B"}))
                .rc,
            0);
  const std::string before = ReadWhole(doc_);
  const std::string warning = "kvl: " + doc_ +
                              ": warning: this document does not check its master password, so a "
                              "wrong one gives unreadable text instead of an error\n";
  // The refusal is the one line of the error: no warning says the same before it.
  for (const std::string& password : {kPassword, std::string("mistyped")}) {
    // The refusal replaces the warning rather than following it, so stderr holds exactly the one
    // line checked below.
    const Result r = RunKvl(host_, {"rm", doc_, "A"}, password + "\n");
    EXPECT_EQ(r.rc, kExitData);
    EXPECT_EQ(r.err, "kvl: " + doc_ +
                         ": does not check its master password, so a wrong one would save "
                         "unreadable texts over it; add --force if the password is right\n");
    EXPECT_EQ(ReadWhole(doc_), before);
  }
  const Result r = RunKvl(host_, {"rm", doc_, "A", "--force"}, kPassword + "\n");
  ASSERT_EQ(r.rc, 0);
  EXPECT_EQ(r.err, warning);
  EXPECT_EQ(Titles(doc_), "B\n");
}

// The in-memory list is the reference: the same titles are added to it, saved, and then maIL is
// added to the list only after the save. kvl's add of maIL to the saved file must give the same
// title order.
TEST_F(EditCommands, AddKeepsTheOrderOfEqualTitlesInAStrongDocument) {
  // A strong document keeps the list's order of titles that differ only in case; an add puts
  // the new item before its equals, as the insert dialog does.
  TPassList list;
  list.UserName = "u";
  list.MasterPassword = kPassword;
  list.Format = DocumentFormat::kStrong;
  list.StrongCosts = {1, 8, 1};
  for (const char* title : {"Mail", "zed", "MAIL", "mail", "Alpha"}) {
    TPassItem item;
    item.Title = title;
    list.AddItem(item);
  }
  ASSERT_EQ(list.SaveFile(doc_), 0);
  // Added to the list after SaveFile, so the file on disk does not yet hold it and kvl's add is
  // what puts it there.
  TPassItem added;
  added.Title = "maIL";
  list.AddItem(added);

  ASSERT_EQ(RunKvl(host_, {"add", doc_, "maIL"}, kPassword + "\nitem\n").rc, 0);
  TPassList reopened;
  reopened.MasterPassword = kPassword;
  ASSERT_EQ(reopened.OpenFile(doc_), kOpenOk);
  ASSERT_EQ(reopened.ItemCount(), list.ItemCount());
  for (int i = 1; i <= list.ItemCount(); ++i) {
    EXPECT_EQ(reopened.GetItem(i)->Title, list.GetItem(i)->Title) << i;
  }
  // Costs that weak are re-keyed at the save (see StrongCosts.WeakOnesAreReKeyedAtTheNextSave).
  EXPECT_EQ(reopened.StrongCosts, NewStrongCosts(host_));
}

// A document that does not check its password opens even under a mistyped one, so merging from it
// is refused without --force, as saving over such a document is.
TEST_F(EditCommands, MergeFromADocumentWithoutPasswordCheckingNeedsForce) {
  MakeDocuments();
  fs::remove(other_);
  ASSERT_EQ(RunKvl(host_, {"import", other_, "--classic", "--user", "u"},
                   kOtherPassword + "\n" + Json({"Z"}))
                .rc,
            0);
  const std::string before = ReadWhole(doc_);
  // A mistyped password opens the other document all the same, with unreadable texts.
  const Result r = RunKvl(host_, {"merge", doc_, other_}, kPassword + "\nmistyped\n");
  EXPECT_EQ(r.rc, kExitData);
  // Matched at the end only, since other lines may come before the refusal on stderr.
  EXPECT_TRUE(r.err.ends_with("kvl: " + other_ +
                              ": does not check its master password, so a wrong one would copy "
                              "unreadable texts from it; add --force if the password is right\n"))
      << r.err;
  EXPECT_EQ(ReadWhole(doc_), before);
  ASSERT_EQ(
      RunKvl(host_, {"merge", doc_, other_, "--force"}, kPassword + "\n" + kOtherPassword + "\n")
          .rc,
      0);
  // With --force and the right password Z is copied in; the Mail items of the two documents were
  // generated alike, so no second Mail appears.
  EXPECT_EQ(Titles(doc_), "Bank\nMAIL\nMail\nShop\nZ\n");
}

// Bank is equal in both files and is left alone; Mail differs, so OTHER's copy is kept beside it
// as "Mail(other)", named after OTHER's file; Zed is missing from FILE and is added.
TEST_F(EditCommands, MergeAddsOnlyWhatFileLacks) {
  WriteDocument(doc_, kPassword, {"Bank:1", "Mail:1", "Shop:1"});
  WriteDocument(other_, kOtherPassword, {"Bank:1", "Mail:2", "Zed:1"});
  const std::string p = kPassword + "\n";
  Result r = RunKvl(host_, {"merge", doc_, other_}, p + kOtherPassword + "\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "kvl: " + doc_ +
                       ": Merged changes made elsewhere: 1 added; 1 item changed on both sides was "
                       "kept twice\n");
  EXPECT_EQ(Contents(doc_, kPassword),
            (std::vector<std::string>{"Bank:1", "Mail:1", "Mail(other):2", "Shop:1", "Zed:1"}));
  // The same OTHER again, and FILE with itself: nothing to add, and the file is not even
  // written.
  const std::string before = ReadWhole(doc_);
  // Running the same merge again finds nothing new, and merging FILE with itself finds nothing
  // either. Both report "none" and leave the file unwritten, as the byte comparison shows.
  const CommandCase again[] = {
      {{"merge", doc_, other_}, p + kOtherPassword + "\n", 0, ""},
      {{"merge", doc_, doc_}, p + p, 0, ""},
  };
  for (const CommandCase& c : again) {
    r = RunKvl(host_, c.args, c.input);
    EXPECT_EQ(r.rc, 0) << c.args.back() << ": " << r.err;
    EXPECT_EQ(r.err, "kvl: " + doc_ + ": Merged changes made elsewhere: none\n") << c.args.back();
    EXPECT_EQ(ReadWhole(doc_), before) << c.args.back();
  }
}

// With BASE, a three-way merge can tell changes from new items. Bank changed on both sides is kept
// twice; Mail changed only in OTHER is taken as Mail:4; Post deleted only in OTHER is deleted;
// Shop deleted on both sides stays gone; Zed is added.
TEST_F(EditCommands, MergeWithBaseTakesOthersChangesSinceBase) {
  const std::string base = PathOf("base.kvl");
  const std::string p = kPassword + "\n";
  struct Case {
    std::vector<std::string> args;
    std::string basePassword;
    std::string input;
    std::vector<std::string> result;
    std::string err;
  };
  const std::string told = "kvl: " + doc_ + ": Merged changes made elsewhere: ";
  const std::string threeWay =
      told + "1 added, 1 changed, 1 deleted; 1 item changed on both sides was kept twice\n";
  const std::vector<std::string> merged = {"Bank:2", "Bank(other):3", "Mail:4", "Zed:1"};
  // In the first case BASE shares FILE's password, so only two passwords are piped and none is
  // asked for BASE.
  const Case cases[] = {
      {{"merge", doc_, other_, "--base", base}, kPassword, p + p, merged, threeWay},
      // BASE with a password of its own: asked after OTHER's.
      {{"merge", doc_, other_, "--base", base}, "base pw", p + p + "base pw\n", merged, threeWay},
      // Without BASE nothing tells a change from a new item, nor that Post was deleted.
      {{"merge", doc_, other_},
       kPassword,
       p + p,
       {"Bank:2", "Bank(other):3", "Mail:1", "Mail(other):4", "Post:1", "Zed:1"},
       told + "1 added; 2 items changed on both sides were kept twice\n"},
  };
  for (const Case& c : cases) {
    // FILE changed Bank and deleted Shop; OTHER changed Bank and Mail, deleted Post and Shop,
    // and added Zed.
    WriteDocument(base, c.basePassword, {"Bank:1", "Mail:1", "Post:1", "Shop:1"});
    // FILE and OTHER are rewritten on every pass because each merge changes FILE.
    WriteDocument(doc_, kPassword, {"Bank:2", "Mail:1", "Post:1"});
    WriteDocument(other_, kPassword, {"Bank:3", "Mail:4", "Zed:1"});
    const Result r = RunKvl(host_, c.args, c.input);
    EXPECT_EQ(r.rc, 0) << c.basePassword << ": " << r.err;
    EXPECT_EQ(r.err, c.err) << c.basePassword;
    EXPECT_EQ(Contents(doc_, kPassword), c.result) << c.basePassword;
  }
}

// On a terminal, kvl prompts for each password in turn, and the item's password is asked twice.
// The run with mismatched entries fails before anything is saved.
TEST_F(EditCommands, TerminalAsksForEachPassword) {
  MakeDocuments();
  host_.terminal = true;
  host_.typed = {kPassword, "secret", "secreT"};
  Result r = RunKvl(host_, {"add", doc_, "New"});
  EXPECT_EQ(r.rc, kExitData);
  EXPECT_EQ(r.err, "kvl: the two item passwords differ\n");
  EXPECT_EQ(host_.prompts, (std::vector<std::string>{
                               "Master password for " + doc_ + ": ",
                               "Password for the item \"New\": ", "Repeat the item's password: "}));
  // Cleared so the next comparison sees only the merge's prompts: one per document and none for
  // the item.
  host_.prompts.clear();
  host_.typed = {kPassword, kOtherPassword};
  r = RunKvl(host_, {"merge", doc_, other_});
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(host_.prompts, (std::vector<std::string>{"Master password for " + doc_ + ": ",
                                                     "Master password for " + other_ + ": "}));
  host_.typed = {kPassword, "brand new", "brand new"};
  EXPECT_EQ(RunKvl(host_, {"passwd", doc_}).rc, 0);
  host_.terminal = false;
  // Zed came in from the merge. The earlier failed add left no New, and the passwd run changed the
  // master password to "brand new".
  EXPECT_EQ(Titles(doc_, "brand new"), "Bank\nMAIL\nMail\nShop\nZed\n");
}

// Every write command under every failure a save can meet: the document stays byte for byte,
// and no other file is left behind.
TEST(EditCommandFaults, AnyFailedWriteLeavesTheDocumentByteForByte) {
  // An in-memory file system and a seeded random source let each fault be injected and every file
  // compared afterwards.
  test::MemoryFileSystem disk;
  test::SeededRandom random(7);
  FakeHost host;
  host.files = &disk;
  host.random = &random;
  ASSERT_EQ(RunKvl(host, {"import", "doc.kvl", "--classic", "--user", "u", "--need-check"},
                   kPassword + "\n" + Json({"Bank", "Mail", "Shop"}))
                .rc,
            0);
  ASSERT_EQ(RunKvl(host, {"import", "other.kvl", "--classic", "--user", "u", "--need-check"},
                   kOtherPassword + "\n" + Json({"Mail", "Zed"}))
                .rc,
            0);
  // A snapshot of every file. Each faulty run must leave the map equal to it, so a leftover
  // temporary file fails the check as surely as a changed document.
  const auto files = disk.files;
  const std::string p = kPassword + "\n";
  struct Command {
    std::vector<std::string> args;
    std::string input;
  };
  const Command commands[] = {
      {{"add", "doc.kvl", "New"}, p + "x\n"},
      {{"add", "doc.kvl", "Gen", "--generate"}, p},
      {{"edit", "doc.kvl", "Bank", "--title", "Loan"}, p},
      {{"rm", "doc.kvl", "Mail"}, p},
      {{"passwd", "doc.kvl", "--hint", "h"}, p + "new pass\n"},
      {{"merge", "doc.kvl", "other.kvl"}, p + kOtherPassword + "\n"},
      {{"convert", "doc.kvl", "--to", "classic"}, p},
      {{"import", "doc.kvl", "--classic", "--user", "v", "--force"}, p + Json({"Other"})},
  };
  for (const Command& command : commands) {
    // The size of this command's save, for write failures at its first, middle and last byte.
    disk.files = files;
    // A clean run first measures the size of this command's save, which sets where the write
    // faults are placed.
    ASSERT_EQ(RunKvl(host, command.args, command.input).rc, 0) << command.args[0];
    const long long size = static_cast<long long>(disk.files["doc.kvl"].size());
    std::vector<test::Faults> faults(4);
    faults[0].createFails = true;
    faults[1].flushFails = true;
    faults[2].closeFails = true;
    faults[3].replaceFails = true;
    // Write failures at byte 0, at the middle and at the last byte of the save. For a 1000-byte
    // save these are 0, 500 and 999.
    for (long long at : {0LL, size / 2, size - 1}) faults.push_back({.writeFailsAtByte = at});
    // The last entry injects no disk fault; the random source is made to fail instead.
    faults.emplace_back();  // with a failing random source
    for (std::size_t i = 0; i < faults.size(); ++i) {
      disk.files = files;
      disk.faults = faults[i];
      // Only the last entry, the one without a disk fault, runs with the failing random source.
      random.failing = i + 1 == faults.size();
      const Result r = RunKvl(host, command.args, command.input);
      // Faults are cleared at once after the run, so they cannot affect the next case's setup.
      disk.faults = {};
      EXPECT_EQ(r.rc, kExitIo) << command.args[0] << " fault " << i;
      // A failing random source stops --generate before the save.
      EXPECT_TRUE(r.err.starts_with("kvl: doc.kvl: cannot be saved: ") || random.failing) << r.err;
      EXPECT_EQ(disk.files, files) << command.args[0] << " fault " << i;
      // Reset so the clean measuring run of the next command is not affected.
      random.failing = false;
    }
  }
}

}  // namespace
}  // namespace kvl::cli
