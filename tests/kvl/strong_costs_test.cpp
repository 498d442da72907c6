// Strong documents as kvl makes and keeps them: strong by default on import, costs from one
// place, weak costs shown and re-keyed, a conversion's advice about the old password, and the
// refusal to save classic a document its backups show was strong.
#include "kvl/strong_costs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/cost_fit.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "kvl/fake_host.h"

namespace kvl::cli {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "pass1234";
const std::string kItems = "{\"items\": [{\"title\": \"A\", \"password\": \"a\"}]}";

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class StrongCosts : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("kvl_strong_") + info->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    doc_ = (dir_ / "doc.kvl").string();
    backups_ = (dir_ / "backups").string();
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Writes doc.kvl with user "Ann", one item and the given format and costs.
  void Write(DocumentFormat format, crypto::Argon2Costs costs, bool needCheck = true) {
    TPassList list;
    list.UserName = "Ann";
    list.MasterPassword = kPassword;
    list.NeedCheck = needCheck;
    list.Format = format;
    list.StrongCosts = costs;
    TPassItem item;
    item.Title = "A";
    list.AddItem(item);
    ASSERT_EQ(list.SaveFile(doc_), 0);
  }

  TPassList Reopen() {
    TPassList list;
    list.MasterPassword = kPassword;
    EXPECT_EQ(list.OpenFile(doc_), kOpenOk);
    return list;
  }

  // A copy of doc.kvl as it is now, as --backup would have written it on that date.
  std::string BackUp(const std::string& date) {
    fs::create_directories(fs::path(backups_) / date);
    const fs::path copy = fs::path(backups_) / date / "doc.kvl";
    fs::copy_file(doc_, copy, fs::copy_options::overwrite_existing);
    return copy.string();
  }

  FakeHost host_;
  fs::path dir_;
  std::string doc_, backups_;
};

TEST_F(StrongCosts, ImportMakesStrongDocumentsUnlessAskedForClassic) {
  struct Case {
    std::vector<std::string> options;
    int rc;
    std::string format;  // what info then says, or the error
  };
  const std::vector<Case> cases = {
      {{}, 0, "format: strong"},
      {{"--strong"}, 0, "format: strong"},
      {{"--classic"}, 0, "format: classic"},
      {{"--strong", "--classic"}, kExitUsage, "kvl: give --strong or --classic, not both\n"},
  };
  for (const Case& c : cases) {
    fs::remove(doc_);
    std::vector<std::string> args = {"import", doc_, "--user", "Ann", "--need-check"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = RunKvl(host_, args, kPassword + "\n" + kItems);
    ASSERT_EQ(r.rc, c.rc) << r.err;
    if (c.rc != 0) {
      EXPECT_EQ(r.err, c.format);
      EXPECT_FALSE(fs::exists(doc_));
      continue;
    }
    EXPECT_NE(RunKvl(host_, {"info", doc_}).out.find("\n" + c.format + "\n"), std::string::npos);
    const TPassList list = Reopen();
    if (list.Format == DocumentFormat::kStrong) {
      EXPECT_EQ(list.StrongCosts, NewStrongCosts(host_));
    }
    EXPECT_EQ(list.GetItem(1)->Password, "a");
  }
}

TEST_F(StrongCosts, InfoTimesTheDerivationAndNamesWeakCosts) {
  struct Case {
    crypto::Argon2Costs costs;
    std::string weakLine;  // empty: none
  };
  // The defaults are t = 3, m = 128 MiB.
  const std::vector<Case> cases = {
      {kDefaultStrongCosts, ""},
      {{4, 96 * 1024, 2}, ""},
      {{3, 80 * 1024, 1},
       "weak_costs: memory x passes is 62% of the defaults'; 'kvl convert --to strong' fits them "
       "to this machine\n"},
      {{1, 8, 1},
       "weak_costs: memory x passes is 0% of the defaults'; the next change re-keys it with costs "
       "fitted here\n"},
  };
  host_.clockStepMs = 7;  // the derivation reads the clock before and after
  for (const Case& c : cases) {
    Write(DocumentFormat::kStrong, c.costs);
    const Result r = RunKvl(host_, {"info", doc_});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "user: \"Ann\"\nhint: \"\"\nformat: strong\nkdf: argon2id\npasses: " +
                         std::to_string(c.costs.passes) +
                         "\nmemory_kib: " + std::to_string(c.costs.memoryKiB) +
                         "\nlanes: " + std::to_string(c.costs.lanes) +
                         "\nderivation_ms: 7\ncipher: aes-256-gcm\n" + c.weakLine);
  }
}

TEST_F(StrongCosts, WeakOnesAreReKeyedAtTheNextSave) {
  struct Case {
    crypto::Argon2Costs costs;
    bool weak;
  };
  const std::vector<Case> cases = {
      {{1, 8, 1}, true},
      {{1, 192 * 1024 - 1, 1}, true},  // just below half the defaults' work (t = 3, 128 MiB)
      {{3, 64 * 1024, 1}, false},      // half of it: the defaults before lanes ran side by side
  };
  for (const Case& c : cases) {
    EXPECT_EQ(StrongCostsWeak(c.costs), c.weak);
    Write(DocumentFormat::kStrong, c.costs);
    ASSERT_EQ(RunKvl(host_, {"add", doc_, "B"}, kPassword + "\nb\n").rc, 0);
    const TPassList list = Reopen();
    EXPECT_EQ(list.StrongCosts, c.weak ? NewStrongCosts(host_) : c.costs);
    EXPECT_EQ(list.ItemCount(), 2);
  }
}

TEST_F(StrongCosts, ConvertingToStrongRecommendsANewPasswordAndNamesTheClassicCopies) {
  Write(DocumentFormat::kClassic, {});
  const std::string old = BackUp("2020-01-02");
  const std::string older = BackUp("2020-01-01");
  const std::string advice = "kvl: " + doc_ +
                             ": is strong now, but with the same master password: any classic "
                             "copy of it left behind (a synced folder's history, backups) lets "
                             "anyone test guesses at that password at no cost, and the one found "
                             "opens the strong document too; change it now with 'kvl passwd " +
                             doc_ + "'\n";
  Result r =
      RunKvl(host_, {"convert", doc_, "--to", "strong", "--backup", backups_}, kPassword + "\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  // Today's copy is the strong one just written; the older ones are named, oldest first.
  EXPECT_EQ(r.err, advice + "kvl: " + doc_ + ": classic copies that give the old password away: " +
                       older + ", " + old + " (kvl deletes no file)\n");
  EXPECT_TRUE(fs::exists(old));
  EXPECT_EQ(Reopen().Format, DocumentFormat::kStrong);

  // Strong again: no classic file was made of it, so no advice; nor without --backup.
  r = RunKvl(host_, {"convert", doc_, "--to", "strong"}, kPassword + "\n");
  EXPECT_EQ(r.err, "");
  Write(DocumentFormat::kClassic, {});
  r = RunKvl(host_, {"convert", doc_, "--to", "strong"}, kPassword + "\n");
  EXPECT_EQ(r.err, advice);
}

// A strong document replaced by a classic one without check words (which opens with any
// password): the writing commands with --backup, whose newest copy is strong, do not save it
// classic without --accept-classic; --force, which such a document needs anyway, is no yes.
TEST_F(StrongCosts, AClassicDocumentItsBackupsShowWasStrongIsSavedClassicOnlyWhenAccepted) {
  Write(DocumentFormat::kStrong, {1, 8, 1});
  const std::string strong = ReadWhole(doc_);
  Write(DocumentFormat::kClassic, {}, false);
  const std::string replaced = ReadWhole(doc_);
  const fs::path strongCopy = fs::path(backups_) / "2020-01-01" / "doc.kvl";
  const auto reset = [&] {
    fs::remove_all(backups_);
    fs::create_directories(strongCopy.parent_path());
    std::ofstream(strongCopy, std::ios::binary) << strong;
    std::ofstream(doc_, std::ios::binary | std::ios::trunc) << replaced;
  };
  const std::string what = "was strong (its backup " + strongCopy.string() +
                           " is) and has been replaced by a classic one, which anyone who can "
                           "write the file could have put there";
  const std::string refusal =
      "kvl: " + doc_ + ": " + what + "; add --accept-classic to save it classic all the same\n";
  const std::string warning = "kvl: " + doc_ + ": warning: " + what;
  const std::vector<std::vector<std::string>> writers = {
      {"add", doc_, "B"},    {"edit", doc_, "A", "--user", "x"},
      {"rm", doc_, "A"},     {"passwd", doc_},
      {"merge", doc_, doc_}, {"convert", doc_, "--to", "classic"},
  };
  for (const std::vector<std::string>& command : writers) {
    reset();
    std::vector<std::string> args = command;
    args.insert(args.end(), {"--backup", backups_, "--force"});
    // Refused before any password is read.
    Result r = RunKvl(host_, args, "");
    EXPECT_EQ(r.rc, kExitData) << command[0];
    EXPECT_EQ(r.err, refusal) << command[0];
    EXPECT_EQ(ReadWhole(doc_), replaced);

    args.push_back("--accept-classic");
    r = RunKvl(host_, args, kPassword + "\n" + kPassword + "\nnew pass\n");
    EXPECT_EQ(r.rc, 0) << command[0] << r.err;
    EXPECT_TRUE(r.err.starts_with(warning + "\n")) << r.err;
  }

  struct Case {
    std::vector<std::string> args;
    int rc;
    std::string err;  // its first line
  };
  const std::vector<Case> cases = {
      // Nothing is saved classic: a warning.
      {{"convert", doc_, "--to", "strong", "--backup", backups_, "--force"}, 0, warning},
      {{"info", doc_, "--backup", backups_}, 0, warning},
      // Without --backup kvl cannot tell.
      {{"info", doc_}, 0, ""},
      {{"rm", doc_, "A", "--force", "--accept-classic"},
       kExitUsage,
       "kvl: --accept-classic applies with --backup DIR, whose copies tell a document was strong"},
  };
  for (const Case& c : cases) {
    reset();
    const Result r = RunKvl(host_, c.args, kPassword + "\n");
    EXPECT_EQ(r.rc, c.rc) << c.args[0] << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.err) << c.args[0];
  }

  // A damaged replacement is reported as damaged, alone.
  reset();
  std::ofstream(doc_, std::ios::binary | std::ios::trunc)
      << replaced.substr(0, replaced.size() - 1);
  const Result damaged = RunKvl(host_, {"info", doc_, "--backup", backups_});
  EXPECT_EQ(damaged.rc, 2);
  EXPECT_EQ(damaged.err, "kvl: " + doc_ + ": is not a Korvale document, or it is damaged\n");

  // A newer classic copy (the user's own conversion, say) says the change was made here.
  reset();
  fs::create_directories(fs::path(backups_) / "2020-01-02");
  fs::copy_file(doc_, fs::path(backups_) / "2020-01-02" / "doc.kvl");
  const Result r =
      RunKvl(host_, {"rm", doc_, "A", "--backup", backups_, "--force"}, kPassword + "\n");
  EXPECT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err.find("was strong"), std::string::npos) << r.err;
}

}  // namespace
}  // namespace kvl::cli
