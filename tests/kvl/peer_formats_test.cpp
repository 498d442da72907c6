// Imports from other password managers' exports, from samples written here in each layout.
#include "kvl/peer_formats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/dates.h"
#include "kvl/arguments.h"
#include "kvl/fake_host.h"
#include "kvl/json.h"
#include "support/items.h"

namespace kvl::cli {
namespace {

using test::MakeItem;

const double kToday = EncodeDate(2026, 6, 1);

struct Sample {
  Source source;
  std::string text;
  std::vector<TPassItem> items;
};

std::vector<Sample> Samples() {
  return {
      {Source::kKeePassXc,
       "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
       "\"Last Modified\",\"Created\"\n"
       "\"Root/Bank\",\"Bank\",\"ann\",\"s3cret\",\"https://bank.example\",\"PIN at home\","
       "\"otpauth://totp/x?secret=ABC\",\"0\",\"2024-03-05T10:11:12Z\",\"2023-01-01T00:00:00Z\"\n"
       "\"Root\",\"Plain\",\"\",\"p\",\"\",\"\",\"\",\"0\",\"not a date\",\"\"\n",
       {MakeItem("Bank", "ann", "s3cret",
                 "TOTP: otpauth://totp/x?secret=ABC\r\nURL: https://bank.example\r\n"
                 "Group: Root/Bank\r\nPIN at home",
                 EncodeDate(2024, 3, 5)),
        MakeItem("Plain", "", "p", "Group: Root", kToday)}},
      {Source::kKeePass,
       "\"Account\",\"Login Name\",\"Password\",\"Web Site\",\"Comments\"\r\n"
       "\"Mail\",\"ann@example.org\",\"m@il,\"\"x\"\"\",\"https://mail.example\",\"two lines\r\n"
       "here\"\r\n",
       {MakeItem("Mail", "ann@example.org", "m@il,\"x\"",
                 "URL: https://mail.example\r\ntwo lines\r\nhere", kToday)}},
      // KeePass 2's own export escapes with a backslash.
      {Source::kKeePass,
       "\"Account\",\"Login Name\",\"Password\",\"Web Site\",\"Comments\"\r\n"
       "\"say \\\"hi\\\"\",\"dom\\\\ann\",\"a\\\\\\\"b\\\\\",\"https://x.example/?q=\\\"1\\\"\","
       "\"C:\\\\dir\\\\ and \\\"quotes\\\"\"\r\n",
       {MakeItem("say \"hi\"", "dom\\ann", "a\\\"b\\",
                 "URL: https://x.example/?q=\"1\"\r\nC:\\dir\\ and \"quotes\"", kToday)}},
      {Source::kBitwarden,
       "folder,favorite,type,name,notes,fields,reprompt,login_uri,login_username,login_password,"
       "login_totp\n"
       "Work,1,login,VPN,,token: 12,0,https://vpn.example,ann,vpn pass,JBSWY3DP\n"
       ",,note,Recipe,\"flour\nsugar\",,0,,,,\n",
       {MakeItem("VPN", "ann", "vpn pass",
                 "TOTP: JBSWY3DP\r\nURL: https://vpn.example\r\nFields: token: 12\r\nFolder: Work",
                 kToday),
        MakeItem("Recipe", "", "", "flour\r\nsugar", kToday)}},
      {Source::kChrome,
       "\xEF\xBB\xBFname,url,username,password,note\r\n"
       "shop.example,https://shop.example/login,ann,sh0p,\r\n"
       ",https://ann@bare.example:8080/x?y,bob,b,\xC3\xA4 note\r\n",
       {MakeItem("shop.example", "ann", "sh0p", "URL: https://shop.example/login", kToday),
        MakeItem("bare.example:8080", "bob", "b",
                 "URL: https://ann@bare.example:8080/x?y\r\n\xC3\xA4 note", kToday)}},
      {Source::kFirefox,
       "\"url\",\"username\",\"password\",\"httpRealm\",\"formActionOrigin\",\"guid\","
       "\"timeCreated\",\"timeLastUsed\",\"timePasswordChanged\"\n"
       "\"https://forum.example\",\"ann\",\"f0rum\",,\"https://forum.example\",\"{abc}\","
       "\"1700000000000\",\"1700000000000\",\"1709251200000\"\n",
       {MakeItem("forum.example", "ann", "f0rum",
                 "URL: https://forum.example\r\nForm address: https://forum.example",
                 EncodeDate(2024, 3, 1))}},
      {Source::kPasswordSafe,
       "Group/Title\tUsername\tPassword\tURL\tAutoType\tCreated Time\tPassword Modified Time\t"
       "Last Access Time\tPassword Expiry Date\tPassword Expiry Interval\tRecord Modification "
       "Time\tPassword Policy\tPassword Policy Name\tHistory\tRun Command\tDCA\tShift+DCA\t"
       "e-mail\tProtected\tSymbols\tKeyboard Shortcut\tNotes\r\n"
       "Home.Wi\\.Fi\tadmin\tw1f1\t\t\t2024/01/01 10:00:00\t\t\t\t\t2024/02/02 10:00:00\t\t\t"
       "old\t\t\t\tann@example.org\t\t\t\tline one\xC2\xBBline two\r\n"
       "Top\tu\tp\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\r\n",
       {MakeItem("Wi.Fi", "admin", "w1f1",
                 "E-mail: ann@example.org\r\nGroup: Home\r\nline one\r\nline two",
                 EncodeDate(2024, 2, 2)),
        MakeItem("Top", "u", "p", "", kToday)}},
  };
}

// The text with every LF that ends a line made CR LF.
std::string WithCrLfLines(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
    out.push_back(text[i]);
  }
  return out;
}

TEST(PeerFormats, EachSampleIsDetectedAndMapped) {
  for (const Sample& sample : Samples()) {
    // As written, after a byte-order mark, after empty lines, and with CR LF line ends.
    const std::string variants[] = {
        sample.text, (sample.text.starts_with("\xEF\xBB\xBF") ? "" : "\xEF\xBB\xBF") + sample.text,
        "\r\n\n" + sample.text.substr(sample.text.starts_with("\xEF\xBB\xBF") ? 3 : 0),
        WithCrLfLines(sample.text)};
    for (std::size_t v = 0; v < std::size(variants); ++v) {
      const std::string name =
          std::string(SourceName(sample.source)) + " variant " + std::to_string(v);
      Source detected = Source::kKvlJson;
      ASSERT_TRUE(DetectSource(variants[v], detected)) << name;
      EXPECT_EQ(detected, sample.source) << name;
      std::vector<TPassItem> items;
      std::vector<std::string> notes;
      std::string error;
      ASSERT_TRUE(ReadPeerItems(sample.source, variants[v], {kToday, false, false, {}}, items,
                                notes, error))
          << name << ": " << error;
      EXPECT_EQ(items, sample.items) << name;
      EXPECT_TRUE(notes.empty()) << name;
    }
  }
  Source detected = Source::kKeePass;
  for (const char* kvl : {" {\"items\": []}", "title,password\r\n"}) {
    ASSERT_TRUE(DetectSource(kvl, detected));
    EXPECT_EQ(detected, *kvl == ' ' ? Source::kKvlJson : Source::kKvlCsv);
  }
  EXPECT_FALSE(DetectSource("site,login\na,b\n", detected));
  EXPECT_FALSE(DetectSource("", detected));
}

TEST(PeerFormats, PasswordSafeTitlesSplitAtTheLastUnescapedDot) {
  const struct {
    const char* written;
    const char* title;
    const char* comment;
  } cases[] = {
      {"Bank.Main", "Main", "Group: Bank"},
      {"Home.Net\\.Box.Wi\\.Fi", "Wi.Fi", "Group: Home.Net.Box"},
      {"plain\\.name", "plain.name", ""},
      {".hidden", ".hidden", ""},
  };
  for (const auto& c : cases) {
    const std::string text =
        std::string("Group/Title\tUsername\tPassword\r\n") + c.written + "\tu\tp\r\n";
    std::vector<TPassItem> items;
    std::vector<std::string> notes;
    std::string error;
    ASSERT_TRUE(
        ReadPeerItems(Source::kPasswordSafe, text, {kToday, false, false, {}}, items, notes, error))
        << c.written << ": " << error;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Title, c.title) << c.written;
    EXPECT_EQ(items[0].Comment, c.comment) << c.written;
  }
}

TEST(PeerFormats, RefusesMalformedInputNamingTheLine) {
  struct Case {
    Source source;
    std::string text;
    std::string error;
  };
  const Case cases[] = {
      {Source::kChrome, "name,url,username,password\na,b,c\n",
       "line 2 has 3 fields; the header has 4"},
      {Source::kChrome, "name,url,username,password\n\"a,b,c,d\n",
       "malformed CSV at line 2: quoted field is not closed"},
      {Source::kChrome, "", "the input has no header row"},
      {Source::kFirefox, "name,url,username,password\n",
       "the header row is not Firefox's: it lacks one of \"url\" \"username\" \"password\" "
       "\"guid\""},
      {Source::kPasswordSafe, "Group/Title\tUsername\tPassword\nx\ty\n",
       "line 2 has 2 fields; the header has 3"},
      {Source::kKeePassXc, "Group,Title,Username,Password,URL,Notes\nRoot,t,u,p,,\nRoot,t,u,p,\n",
       "line 3 has 5 fields; the header has 6"},
      {Source::kKeePass,
       "\"Account\",\"Login Name\",\"Password\"\r\n\"a\",\"b\",\"c\"\r\n\"x\"y\",\"\",\"\"\r\n",
       "malformed CSV at line 3: text after the closing quote of a field"},
      {Source::kBitwarden, "name,login_username,login_password\na,b,c\nd,e,f,g\n",
       "line 3 has 4 fields; the header has 3"},
  };
  for (const Case& c : cases) {
    std::vector<TPassItem> items;
    std::vector<std::string> notes;
    std::string error;
    EXPECT_FALSE(ReadPeerItems(c.source, c.text, {kToday, false, false, {}}, items, notes, error))
        << c.error;
    EXPECT_EQ(error, c.error);
    EXPECT_TRUE(items.empty());
  }
}

// A file with KeePass 2's header written the RFC 4180 way keeps its backslashes; one that does
// not show which way it was written is refused until --escapes says.
TEST(PeerFormats, KeePassEscapesAreToldByTheFileOrByTheOption) {
  struct Case {
    std::string rows;
    std::optional<bool> backslash;
    std::string password;  // empty: refused with error
    std::string error;
  };
  const Case cases[] = {
      {R"("a","u","a\\b","","say ""hi""")", {}, "a\\\\b", ""},
      {R"("a","u","C:\dir\","","")", {}, "C:\\dir\\", ""},
      {R"("a","u","a\\b","","say \"hi\"")", {}, "a\\b", ""},
      {R"("a","u","a\\b","","")",
       {},
       "",
       "line 2: quotes and backslashes read two ways, a backslash escaping (KeePass 2's export) "
       "or kept as written (RFC 4180): name it with --escapes backslash or --escapes doubled"},
      {R"("a","u","a\\b","","")", true, "a\\b", ""},
      {R"("a","u","a\\b","","")", false, "a\\\\b", ""},
      {R"("a","u","a\"b","","")", false, "",
       "malformed CSV at line 2: text after the closing "
       "quote of a field"},
  };
  for (const Case& c : cases) {
    std::vector<TPassItem> items;
    std::vector<std::string> notes;
    std::string error;
    const std::string text = "Account,Login Name,Password,Web Site,Comments\n" + c.rows + "\n";
    PeerImport options{kToday, false, false, c.backslash};
    EXPECT_EQ(ReadPeerItems(Source::kKeePass, text, options, items, notes, error),
              !c.password.empty())
        << c.rows;
    EXPECT_EQ(error, c.error) << c.rows;
    if (!c.password.empty()) {
      ASSERT_EQ(items.size(), 1u);
      EXPECT_EQ(items[0].Password, c.password) << c.rows;
    }
  }
}

TEST(PeerFormats, LongOrForeignTextsAreRefusedOrWithLossyCutAndListed) {
  const std::string text = "name,url,username,password\n" + std::string(300, 't') +
                           ",,\xE2\x98\x83 and \xE2\x98\x83,p\n";
  std::vector<TPassItem> items;
  std::vector<std::string> notes;
  std::string error;
  EXPECT_FALSE(
      ReadPeerItems(Source::kChrome, text, {kToday, false, false, {}}, items, notes, error));
  const std::string item = "item 1 \"" + std::string(300, 't') + "\"";
  EXPECT_EQ(error, item +
                       ": title is 300 bytes long in Windows-1252; at most 255 fit (--lossy cuts "
                       "or replaces it)");
  // For a strong document only the cut; for a classic one the characters too.
  ASSERT_TRUE(ReadPeerItems(Source::kChrome, text, {kToday, true, false, {}}, items, notes, error))
      << error;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Title, std::string(255, 't'));
  EXPECT_EQ(items[0].User, "\xE2\x98\x83 and \xE2\x98\x83");
  EXPECT_EQ(notes, (std::vector<std::string>{item + ": title: cut from 300 to 255 bytes"}));
  notes.clear();
  ASSERT_TRUE(ReadPeerItems(Source::kChrome, text, {kToday, true, true, {}}, items, notes, error))
      << error;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].User, "? and ?");
  EXPECT_EQ(notes, (std::vector<std::string>{
                       item + ": title: cut from 300 to 255 bytes",
                       item + ": user: 2 characters Windows-1252 cannot hold replaced by \"?\""}));
  // A cut never splits a character: "x" and 100 characters of three bytes keep 84 whole ones.
  std::string cjk;
  for (int i = 0; i < 100; ++i) cjk += "\xE9\x8A\x80";
  notes.clear();
  ASSERT_TRUE(ReadPeerItems(Source::kChrome, "name,url,username,password\nx" + cjk + ",,u,p\n",
                            {kToday, true, false, {}}, items, notes, error))
      << error;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Title, "x" + cjk.substr(0, 252));
  // 200 "é" fit a classic document (200 bytes) but not a strong one (400 bytes of UTF-8): refused
  // there unless --lossy cuts them.
  std::string accents;
  for (int i = 0; i < 200; ++i) accents += "\xC3\xA9";
  const std::string row = "name,url,username,password\ns,,u," + accents + "\n";
  EXPECT_TRUE(ReadPeerItems(Source::kChrome, row, {kToday, false, true, {}}, items, notes, error))
      << error;
  EXPECT_FALSE(
      ReadPeerItems(Source::kChrome, row, {kToday, false, false, {}}, items, notes, error));
  EXPECT_EQ(error,
            "item 1 \"s\": password is 400 bytes long in UTF-8; at most 255 fit (--lossy cuts or "
            "replaces it)");
  notes.clear();
  ASSERT_TRUE(ReadPeerItems(Source::kChrome, row, {kToday, true, false, {}}, items, notes, error))
      << error;
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].Password, accents.substr(0, 254));
}

TEST(PeerFormats, EqualTitlesAreNumbered) {
  std::vector<TPassItem> items;
  std::vector<std::string> notes;
  std::string error;
  const std::string full(255, 'f');
  ASSERT_TRUE(ReadPeerItems(Source::kChrome,
                            "name,url,username,password\nsite,,a,1\nsite,,b,2\nsite,,c,3\n"
                            "other,,d,4\n" +
                                full + ",,e,5\n" + full + ",,f,6\n",
                            {kToday, false, false, {}}, items, notes, error));
  std::vector<std::string> titles;
  for (const TPassItem& item : items) titles.push_back(item.Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"site", "site (2)", "site (3)", "other", full,
                                              std::string(251, 'f') + " (2)"}));
}

// Each title keeps its own count, past titles that already hold a number, over many repeats.
TEST(PeerFormats, ManyRepeatsOfATitleAreNumberedInOrder) {
  std::string text = "name,url,username,password\nsite (3),,u,p\n";
  for (int i = 0; i < 2000; ++i) text += i % 2 == 0 ? "site,,u,p\n" : "other,,u,p\n";
  std::vector<TPassItem> items;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(
      ReadPeerItems(Source::kChrome, text, {kToday, false, false, {}}, items, notes, error));
  std::set<std::string> titles;
  for (const TPassItem& item : items) titles.insert(item.Title);
  EXPECT_EQ(titles.size(), items.size());
  std::set<std::string> expected = {"site", "site (3)", "other"};
  for (int n = 2; n <= 1000; ++n) expected.insert("other (" + std::to_string(n) + ")");
  for (int n = 2; n <= 1001; ++n) {
    if (n != 3) expected.insert("site (" + std::to_string(n) + ")");
  }
  EXPECT_EQ(titles, expected);
  EXPECT_EQ(items[1].Title, "site");
  EXPECT_EQ(items[3].Title, "site (2)");
  EXPECT_EQ(items[5].Title, "site (4)");
}

// With --lossy a comment too long is cut from its end, where the notes are: the fields with no
// place of their own come first, a TOTP secret and the address before a folder, and each field
// cut or dropped is named.
TEST(PeerFormats, LossyCutsNotesBeforeSecretsAndNamesWhatItCut) {
  struct Case {
    std::size_t notes;
    std::string folder;
    std::string comment;
    std::string note;  // after "item 1 "x": comment: "
  };
  const std::string head = "TOTP: JBSWY3DP\r\nURL: https://a.example\r\n";
  const Case cases[] = {
      {356, "", head + std::string(255 - head.size(), 'n'),
       "cut from 396 to 255 bytes; cut: notes"},
      {10, std::string(300, 'g'), head + "Folder: " + std::string(207, 'g'),
       "cut from 360 to 255 bytes; cut: Folder; dropped: notes"},
      // The cut falls between CR and LF: the CR goes too, and the note says what is kept.
      {10, std::string(206, 'g'), head + "Folder: " + std::string(206, 'g'),
       "cut from 266 to 254 bytes; dropped: notes"},
  };
  for (const Case& c : cases) {
    std::vector<TPassItem> items;
    std::vector<std::string> notes;
    std::string error;
    const std::string text =
        "folder,name,notes,login_uri,login_username,login_password,login_totp\n" + c.folder +
        ",x,\"" + std::string(c.notes, 'n') + "\",https://a.example,ann,pw,JBSWY3DP\n";
    ASSERT_TRUE(
        ReadPeerItems(Source::kBitwarden, text, {kToday, true, false, {}}, items, notes, error))
        << error;
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Comment, c.comment) << c.note;
    EXPECT_EQ(notes, std::vector<std::string>{"item 1 \"x\": comment: " + c.note});
  }
}

// A KeePassXC export of a few hundred entries comes back whole from kvl export.
TEST(PeerFormats, AKeePassXcExportImportsWithEveryField) {
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / "kvl_peer_keepassxc.kvl";
  std::filesystem::remove(file);
  std::string csv =
      "\"Group\",\"Title\",\"Username\",\"Password\",\"URL\",\"Notes\",\"TOTP\",\"Icon\","
      "\"Last Modified\",\"Created\"\r\n";
  const int count = 300;
  auto field = [](const char* what, int i) { return std::string(what) + std::to_string(i); };
  for (int i = 0; i < count; ++i) {
    csv += "\"Root/G" + std::to_string(i % 7) + "\",\"" + field("Entry \xC3\xA9 ", i) + "\",\"" +
           field("user", i) + "\",\"" + field("p\"\"w,", i) + "\",\"" +
           field("https://site.example/", i) + "\",\"" + field("note\nline ", i) +
           "\",\"\",\"0\",\"2025-01-02T03:04:05Z\",\"\"\r\n";
  }
  FakeHost host;
  const Result imported =
      RunKvl(host, {"import", file.string(), "--classic", "--user", "u"}, "pass1234\n" + csv);
  ASSERT_EQ(imported.rc, 0) << imported.err;
  const Result exported = RunKvl(host, {"export", file.string()}, "pass1234\n");
  std::filesystem::remove(file);
  ASSERT_EQ(exported.rc, 0) << exported.err;
  JsonValue root;
  JsonError error;
  ASSERT_TRUE(ParseJson(exported.out, root, error)) << error.message;
  const JsonValue& items = *root.Find("items");
  ASSERT_EQ(items.elements.size(), static_cast<std::size_t>(count));
  std::vector<bool> seen(count, false);
  for (const JsonValue& item : items.elements) {
    const std::string& title = item.Find("title")->text;
    const int i = std::stoi(title.substr(title.rfind(' ') + 1));
    seen[static_cast<std::size_t>(i)] = true;
    EXPECT_EQ(title, field("Entry \xC3\xA9 ", i));
    EXPECT_EQ(item.Find("user")->text, field("user", i));
    EXPECT_EQ(item.Find("password")->text, field("p\"w,", i));
    EXPECT_EQ(item.Find("comment")->text, "URL: " + field("https://site.example/", i) +
                                              "\r\nGroup: Root/G" + std::to_string(i % 7) + "\r\n" +
                                              field("note\r\nline ", i));
    EXPECT_EQ(item.Find("modified")->text, "2025-01-02");
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), count);
}

TEST(PeerFormats, ImportTakesFromAndDetectsAndListsLossyChanges) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "kvl_peer_from.kvl";
  FakeHost host;
  const std::string chrome = "name,url,username,password\nA,,\xE2\x98\x83,p\n";
  const CommandCase cases[] = {
      {{"import", file.string(), "--classic", "--user", "u", "--from", "chrome"},
       "pass1234\n" + chrome,
       kExitData,
       "kvl: item 1 \"A\": user has the character U+2603 (\xE2\x98\x83), which a classic "
       "document (Windows-1252) cannot hold (--lossy cuts or replaces it)\n"},
      {{"import", file.string(), "--classic", "--user", "u", "--lossy"},
       "pass1234\n" + chrome,
       0,
       "kvl: item 1 \"A\": user: 1 character Windows-1252 cannot hold replaced by \"?\"\n"},
      {{"import", file.string(), "--classic", "--user", "u", "--from", "opera"},
       "",
       kExitUsage,
       "kvl: unknown source 'opera' for --from (keepassxc, keepass, bitwarden, firefox, chrome, "
       "passwordsafe)\n"},
      {{"import", file.string(), "--classic", "--user", "u", "--from", "chrome", "--format", "csv"},
       "",
       kExitUsage,
       "kvl: give --from or --format, not both\n"},
      {{"import", file.string(), "--classic", "--user", "u", "--format", "csv", "--lossy"},
       "",
       kExitUsage,
       std::string("kvl: ") + kLossyOwnFormat + "\n"},
      {{"import", file.string(), "--classic", "--user", "u", "--lossy"},
       "pass1234\n{\"items\": []}",
       kExitData,
       std::string("kvl: ") + kLossyOwnFormat + "\n"},
      {{"import", file.string(), "--classic", "--user", "u"},
       "pass1234\nsite,login\n",
       kExitData,
       "kvl: the input is neither kvl's JSON or CSV nor an export kvl knows by its header row "
       "(name it with --from: keepassxc, keepass, bitwarden, firefox, chrome, passwordsafe)\n"},
  };
  for (const CommandCase& c : cases) {
    std::filesystem::remove(file);
    const Result r = RunKvl(host, c.args, c.input);
    EXPECT_EQ(r.rc, c.rc) << c.err;
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(std::filesystem::exists(file), c.rc == 0) << c.err;
  }
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kvl::cli
