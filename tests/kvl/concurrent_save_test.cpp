// kvl's writing commands when another program saves the document between their read and their
// save: what the other program saved is merged in, never lost, or the command fails and leaves
// that file as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/dates.h"
#include "core/pass_list.h"
#include "kvl/exchange.h"
#include "kvl/fake_host.h"
#include "support/fake_services.h"

namespace kvl::cli {
namespace {

namespace fs = std::filesystem;

const std::string kDoc = "doc.kvl";
const std::string kPassword = "pass1234";
const std::string kTheirPassword = "theirs99";

TPassItem Item(const std::string& title, const std::string& password) {
  TPassItem item;
  item.Title = title;
  item.User = "u";
  item.Password = password;
  item.Modified = EncodeDate(2021, 3, 4);
  return item;
}

class ConcurrentSave : public ::testing::Test {
 protected:
  void SetUp() override {
    disk_ = test::MemoryFileSystem{};
    host_.files = &disk_;
    host_.random = &random_;
    host_.terminal = false;
    host_.prompts.clear();
    TPassList list;
    list.UserName = "Ann";
    list.MasterPassword = kPassword;
    list.AddItems({Item("Bank", "b1"), Item("Mail", "m1")});
    ASSERT_EQ(list.SaveFile(kDoc, disk_, random_), 0);
  }

  // Another program opens the document as it is now, changes it and saves it, just before kvl
  // locks the document for its save.
  void TheyChange(std::function<void(TPassList&)> change) {
    disk_.beforeLock = [this, change, armed = true]() mutable {
      if (!armed) return;
      armed = false;
      TPassList theirs;
      theirs.MasterPassword = kPassword;
      ASSERT_EQ(theirs.OpenFile(kDoc, disk_), kOpenOk);
      change(theirs);
      ASSERT_EQ(theirs.SaveFile(kDoc, disk_, random_), 0);
      theirFile_ = disk_.files[kDoc];
    };
  }

  // The document's items as "Title:password", in title order.
  std::vector<std::string> Contents(const std::string& password, TPassList* opened = nullptr) {
    TPassList list;
    list.MasterPassword = password;
    EXPECT_EQ(list.OpenFile(kDoc, disk_), kOpenOk);
    std::vector<std::string> items;
    for (int i = 1; i <= list.ItemCount(); ++i) {
      items.push_back(list.GetItem(i)->Title + ":" + list.GetItem(i)->Password);
    }
    if (opened != nullptr) *opened = std::move(list);
    return items;
  }

  test::MemoryFileSystem disk_;
  test::SeededRandom random_;
  FakeHost host_;
  std::vector<std::uint8_t> theirFile_;
};

const auto kTheyAdd = [](TPassList& theirs) { theirs.AddItem(Item("Theirs", "t1")); };

TEST_F(ConcurrentSave, EveryWritingCommandMergesWhatAnotherProgramSavedMeanwhile) {
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::vector<std::string> result;  // opened with resultPassword
    std::string resultPassword = kPassword;
    DocumentFormat format = DocumentFormat::kClassic;
  };
  const std::string p = kPassword + "\n";
  const Case cases[] = {
      {{"add", kDoc, "New"}, p + "n1\n", {"Bank:b1", "Mail:m1", "New:n1", "Theirs:t1"}},
      {{"edit", kDoc, "Bank", "--password-from-stdin"},
       p + "b2\n",
       {"Bank:b2", "Mail:m1", "Theirs:t1"}},
      {{"rm", kDoc, "Mail"}, p, {"Bank:b1", "Theirs:t1"}},
      {{"passwd", kDoc}, p + "new pass\n", {"Bank:b1", "Mail:m1", "Theirs:t1"}, "new pass"},
      {{"convert", kDoc, "--to", "strong"},
       p,
       {"Bank:b1", "Mail:m1", "Theirs:t1"},
       kPassword,
       DocumentFormat::kStrong},
  };
  for (const Case& c : cases) {
    SetUp();
    TheyChange(kTheyAdd);
    const Result r = RunKvl(host_, c.args, c.input);
    ASSERT_EQ(r.rc, 0) << c.args[0] << ": " << r.err;
    // A conversion to strong then recommends a new master password on a line of its own.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
              "kvl: doc.kvl: Merged changes made elsewhere: 1 added\n")
        << c.args[0];
    EXPECT_EQ(r.err.find("change it now") != std::string::npos, c.args[0] == "convert") << r.err;
    TPassList saved;
    EXPECT_EQ(Contents(c.resultPassword, &saved), c.result) << c.args[0];
    EXPECT_EQ(saved.Format, c.format) << c.args[0];
    EXPECT_EQ(disk_.files.size(), 1u) << c.args[0];
  }
}

// merge saves what it took from OTHER the same way: over the file as read, or merged with it.
TEST_F(ConcurrentSave, MergeTakesInWhatWasSavedMeanwhileToo) {
  TPassList other;
  other.UserName = "Ann";
  other.MasterPassword = kPassword;
  other.AddItem(Item("Zed", "z1"));
  ASSERT_EQ(other.SaveFile("other.kvl", disk_, random_), 0);
  TheyChange(kTheyAdd);
  const Result r = RunKvl(host_, {"merge", kDoc, "other.kvl"}, kPassword + "\n" + kPassword + "\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.err.find("kvl: doc.kvl: Merged changes made elsewhere: 1 added\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(Contents(kPassword),
            (std::vector<std::string>{"Bank:b1", "Mail:m1", "Theirs:t1", "Zed:z1"}));
}

// Their change and ours to the same item: both stay, theirs under the document's name.
TEST_F(ConcurrentSave, AnItemChangedOnBothSidesIsKeptTwice) {
  TheyChange([](TPassList& theirs) { theirs.EditItem(1, Item("Bank", "theirs")); });
  const Result r =
      RunKvl(host_, {"edit", kDoc, "Bank", "--password-from-stdin"}, kPassword + "\nours\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err,
            "kvl: doc.kvl: Merged changes made elsewhere: 1 item changed on both sides was kept "
            "twice\n");
  EXPECT_EQ(Contents(kPassword),
            (std::vector<std::string>{"Bank:ours", "Bank(doc):theirs", "Mail:m1"}));
}

// The other program changed the master password too: kvl asks for it, then saves with it, since
// only the other side changed it.
TEST_F(ConcurrentSave, AFileUnderAnotherPasswordIsOpenedWithTheOneAskedFor) {
  const auto theyChangePassword = [](TPassList& theirs) {
    theirs.MasterPassword = kTheirPassword;
    theirs.AddItem(Item("Theirs", "t1"));
  };
  TheyChange(theyChangePassword);
  host_.terminal = true;
  host_.typed = {kPassword, "n1", "n1", kTheirPassword};
  Result r = RunKvl(host_, {"add", kDoc, "New"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(host_.prompts.back(), "Master password for doc.kvl as another program saved it: ");
  EXPECT_EQ(Contents(kTheirPassword),
            (std::vector<std::string>{"Bank:b1", "Mail:m1", "New:n1", "Theirs:t1"}));

  // Without it nothing is written, and the other program's file stays as it saved it.
  SetUp();
  TheyChange(theyChangePassword);
  host_.terminal = false;
  r = RunKvl(host_, {"add", kDoc, "New"}, kPassword + "\nn1\n");
  EXPECT_EQ(r.rc, kOpenWrongPassword);
  EXPECT_EQ(r.err,
            "kvl: doc.kvl: was saved by another program meanwhile, with a master password not "
            "given here; nothing was written\n");
  EXPECT_EQ(disk_.files[kDoc], theirFile_);
  EXPECT_TRUE(disk_.locked.empty());
}

TEST_F(ConcurrentSave, ADocumentHeldByAnotherSaverFailsWithItsOwnCode) {
  const std::vector<std::uint8_t> before = disk_.files[kDoc];
  disk_.locked.insert(kDoc);
  const Result r = RunKvl(host_, {"rm", kDoc, "Bank"}, kPassword + "\n");
  EXPECT_EQ(r.rc, kExitBusy);
  EXPECT_EQ(r.err, "kvl: doc.kvl: another program is saving this document; try again\n");
  EXPECT_EQ(disk_.files[kDoc], before);
  EXPECT_EQ(disk_.files.size(), 1u);
}

// import replaces no file unless --force says so, even one made after it looked.
TEST_F(ConcurrentSave, ImportLeavesAFileMadeMeanwhileUnlessForced) {
  const std::string items = R"({"items": [{"title": "Imported"}]})";
  const std::string input = kPassword + "\n" + items;
  disk_.files.clear();
  disk_.beforeLock = [this] {
    TPassList made;
    made.UserName = "Bo";
    made.MasterPassword = kPassword;
    if (disk_.files.count(kDoc) == 0) {
      ASSERT_EQ(made.SaveFile(kDoc, disk_, random_), 0);
    }
    theirFile_ = disk_.files[kDoc];
  };
  Result r = RunKvl(host_, {"import", kDoc, "--classic", "--user", "Ann"}, input);
  EXPECT_EQ(r.rc, kExitIo);
  EXPECT_EQ(r.err, "kvl: doc.kvl: already exists (add --force to replace it)\n");
  EXPECT_EQ(disk_.files[kDoc], theirFile_);

  disk_.files.clear();
  r = RunKvl(host_, {"import", kDoc, "--classic", "--user", "Ann", "--force"}, input);
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(Contents(kPassword), std::vector<std::string>{"Imported:"});
}

TEST_F(ConcurrentSave, ADocumentRemovedMeanwhileIsSavedAnew) {
  disk_.beforeLock = [this] { disk_.files.erase(kDoc); };
  const Result r = RunKvl(host_, {"rm", kDoc, "Bank"}, kPassword + "\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err, "kvl: doc.kvl: another program removed it meanwhile; saved anew\n");
  EXPECT_EQ(Contents(kPassword), std::vector<std::string>{"Mail:m1"});
}

// The backup copy is of the document as saved, their change included.
TEST_F(ConcurrentSave, TheBackupAfterAMergeHoldsTheMergedDocument) {
  const fs::path folder = fs::temp_directory_path() / "kvl_concurrent_backup";
  fs::remove_all(folder);
  TheyChange(kTheyAdd);
  const Result r =
      RunKvl(host_, {"rm", kDoc, "Mail", "--backup", folder.string()}, kPassword + "\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  // Named as kvl names it, with "/" between the folders.
  std::string copy = folder.string() + "/" + FormatDate(Today()) + "/doc.kvl";
  std::replace(copy.begin(), copy.end(), '\\', '/');
  TPassList backup;
  backup.MasterPassword = kPassword;
  ASSERT_EQ(backup.OpenFile(copy, disk_), kOpenOk);
  EXPECT_EQ(backup.ItemCount(), 2);
  EXPECT_TRUE(backup.TitleExists("Theirs"));
  fs::remove_all(folder);
}

}  // namespace
}  // namespace kvl::cli
