// The session against other writers of its file: checked saves that merge, following the file,
// and conflict copies.
#include <gtest/gtest.h>

#include "core/dates.h"
#include "lifecycle/document_session.h"
#include "lifecycle/scripted_ui.h"
#include "support/fake_services.h"
#include "support/freed_secrets.h"

namespace kvl {
namespace {

using test::MemoryFileSystem;
using test::SeededRandom;
using Titles = std::vector<std::string>;

const double kToday = EncodeDate(2026, 12, 15) + 0.6;

class Sync : public ::testing::Test {
 protected:
  Sync() : session_(settings_, ui_, fs_, random_) {
    session_.SetCopyFinder([this](const std::string&) { return copies_; });
  }

  // Another writer's save of name: a document of user with password holding titles.
  void Write(const std::string& name, const Titles& titles, const char* password = "secret",
             const char* user = "Anna") {
    TPassList list;
    list.UserName = user;
    list.MasterPassword = password;
    for (const std::string& title : titles) {
      TPassItem item;
      item.Title = title;
      item.Modified = EncodeDate(2026, 12, 1);
      list.AddItem(item);
    }
    ASSERT_EQ(list.SaveFile(name, fs_, random_), 0);
  }

  void Open(const std::string& name) {
    ui_.passwords.push_back("secret");
    session_.OpenDocument(name, kToday);
    ASSERT_EQ(session_.CurrentFile(), name);
  }

  void Add(const std::string& title) {
    session_.BeginChange();
    TPassItem item;
    item.Title = title;
    item.Modified = EncodeDate(2026, 12, 15);
    session_.Document().AddItem(item);
  }

  static Titles TitlesOf(const TPassList& list) {
    Titles titles;
    for (int i = 1; i <= list.ItemCount(); ++i) titles.push_back(list.GetItem(i)->Title);
    return titles;
  }
  Titles Shown() const { return TitlesOf(session_.Document()); }
  // The titles of the file name as it opens with password; {"?"} when it does not.
  Titles OnDisk(const std::string& name, const char* password = "secret") {
    TPassList list;
    list.MasterPassword = password;
    if (list.OpenFile(name, fs_) != kOpenOk) return {"?"};
    return TitlesOf(list);
  }
  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(ui_.log.begin(), ui_.log.end(), [&](const auto& line) {
      return line.starts_with(prefix);
    }));
  }

  Settings settings_;
  ScriptedUi ui_;
  MemoryFileSystem fs_;
  SeededRandom random_;
  std::vector<std::string> copies_;
  DocumentSession session_;
};

// Save, close and the saves after a merge: the other writer's item and ours both reach the file,
// the merge is one undo step of its own, and a second save finds nothing more to merge.
TEST_F(Sync, SaveOverAnotherWritersFileKeepsBothItems) {
  Write("a.kvl", {"one"});
  Open("a.kvl");
  Add("ours");
  Write("a.kvl", {"one", "theirs"});
  bool lockedWhileTelling = true;
  ui_.onMerged = [&] { lockedWhileTelling = !fs_.locked.empty(); };
  ASSERT_TRUE(session_.Save());
  EXPECT_FALSE(lockedWhileTelling);
  EXPECT_EQ(OnDisk("a.kvl"), (Titles{"one", "ours", "theirs"}));
  EXPECT_EQ(Shown(), (Titles{"one", "ours", "theirs"}));
  EXPECT_EQ(Count("merged: "), 1);
  EXPECT_EQ(Count("reloaded"), 1);
  EXPECT_EQ(session_.ChangeCount(), 0);

  Add("second");
  ASSERT_TRUE(session_.Save());
  EXPECT_EQ(Count("merged: "), 1);

  ASSERT_TRUE(session_.Undo());
  ASSERT_TRUE(session_.Undo());
  EXPECT_EQ(Shown(), (Titles{"one", "ours"}));
  ASSERT_TRUE(session_.Undo());
  EXPECT_EQ(Shown(), (Titles{"one"}));

  // The save on close merges as well.
  Write("a.kvl", {"one", "late"});
  ui_.saveAnswers.push_back(SaveAnswer::kYes);
  ASSERT_TRUE(session_.CloseDocument());
  EXPECT_EQ(OnDisk("a.kvl"), (Titles{"late", "one"}));
}

// After a merge, theirs is the base: a save that failed after merging, and then finds the other
// writer's next change, takes that change once and brings nothing deleted back.
TEST_F(Sync, AMergedFileIsTheBaseOfTheNextMerge) {
  Write("a.kvl", {"one"});
  Open("a.kvl");
  Add("ours");
  Write("a.kvl", {"one", "x"});
  fs_.faults.replaceFails = true;
  EXPECT_FALSE(session_.Save());
  EXPECT_EQ(Shown(), (Titles{"one", "ours", "x"}));
  fs_.faults.replaceFails = false;
  Write("a.kvl", {"one"});
  ASSERT_TRUE(session_.Save());
  EXPECT_EQ(OnDisk("a.kvl"), (Titles{"one", "ours"}));
}

// A classic document without password checking opens with any password: the changed file is
// merged only with the password the user gives for it, and never reloaded on its own.
TEST_F(Sync, AFileThatDoesNotCheckItsPasswordIsAskedFor) {
  Write("a.kvl", {"one"});
  Open("a.kvl");
  TPassList other;
  other.UserName = "Anna";
  other.MasterPassword = "secret";
  other.NeedCheck = false;
  TPassItem item;
  item.Title = "theirs";
  item.Modified = EncodeDate(2026, 12, 1);
  other.AddItem(item);
  ASSERT_EQ(other.SaveFile("a.kvl", fs_, random_), 0);
  EXPECT_FALSE(session_.FollowFile(kToday));
  EXPECT_EQ(Shown(), (Titles{"one"}));

  Add("ours");
  ui_.passwords.push_back(std::nullopt);
  EXPECT_FALSE(session_.Save());
  EXPECT_EQ(Count("password for Anna"), 2);  // the open's, and the file's
  ui_.passwords.push_back("secret");
  ASSERT_TRUE(session_.Save());
  EXPECT_EQ(OnDisk("a.kvl"), (Titles{"ours", "theirs"}));
}

// A file touched, or saved again with the same items, brings nothing: the save says nothing and
// adds no undo step.
TEST_F(Sync, AFileThatBringsNothingIsSavedOverQuietly) {
  const std::function<void(MemoryFileSystem&)> others[] = {
      [](MemoryFileSystem& fs) { fs.times["a.kvl"] += 1000; },
      [this](MemoryFileSystem&) { Write("a.kvl", {"one"}); },
  };
  for (const auto& other : others) {
    ui_ = ScriptedUi{};
    Write("a.kvl", {"one"});
    Open("a.kvl");
    Add("ours");
    other(fs_);
    ASSERT_TRUE(session_.Save());
    EXPECT_EQ(Count("merged: "), 0);
    EXPECT_EQ(OnDisk("a.kvl"), (Titles{"one", "ours"}));
    ASSERT_TRUE(session_.Undo());
    EXPECT_EQ(Shown(), (Titles{"one"}));
    ui_.saveAnswers.push_back(SaveAnswer::kNo);
    ASSERT_TRUE(session_.CloseDocument());
  }
}

// Theirs under another password: the lock is let go before asking; Cancel writes nothing and
// keeps the changes; the right password merges (taking theirs' new password).
TEST_F(Sync, TheirsWithAnotherPasswordIsAskedFor) {
  const struct {
    std::optional<std::string> answer;
    bool saved;
    Titles onDisk;  // with the other password
  } cases[] = {
      {std::nullopt, false, {"one", "theirs"}},
      {"other", true, {"one", "ours", "theirs"}},
  };
  for (const auto& c : cases) {
    ui_ = ScriptedUi{};
    Write("a.kvl", {"one"});
    Open("a.kvl");
    Add("ours");
    Write("a.kvl", {"one", "theirs"}, "other", "Bo");
    bool lockedWhileAsking = true;
    ui_.onPassword = [&] { lockedWhileAsking = !fs_.locked.empty(); };
    ui_.passwords.push_back(c.answer);
    EXPECT_EQ(session_.Save(), c.saved);
    EXPECT_EQ(Count("password for Bo"), 1);
    EXPECT_FALSE(lockedWhileAsking);
    EXPECT_EQ(OnDisk("a.kvl", "other"), c.onDisk);
    EXPECT_EQ(session_.ChangeCount() != 0, !c.saved);
    ui_.saveAnswers.push_back(SaveAnswer::kNo);
    ASSERT_TRUE(session_.CloseDocument());
  }
}

// The passwords typed for theirs, a wrong one and then the right one, are wiped before their
// memory goes (FreedSecrets searches every freed block).
TEST_F(Sync, PasswordsTypedForTheirsAreWiped) {
  const std::string theirs = "Marker-Sync-Theirs-Password-1";
  const std::string wrong = "Marker-Sync-Wrong-Password-Longer-2";
  Write("a.kvl", {"one"});
  Open("a.kvl");
  Add("ours");
  Write("a.kvl", {"one", "theirs"}, theirs.c_str(), "Bo");
  ui_.passwords = {wrong, theirs};
  const std::vector<std::string> secrets = {theirs, wrong};
  test::FreedSecrets freed(secrets);
  EXPECT_TRUE(session_.Save());
  EXPECT_EQ(freed.TotalHits(), 0);
  EXPECT_EQ(OnDisk("a.kvl", theirs.c_str()), (Titles{"one", "ours", "theirs"}));
}

TEST_F(Sync, FollowFileReloadsOnlyADocumentWithoutChanges) {
  Write("a.kvl", {"one"});
  Open("a.kvl");
  EXPECT_FALSE(session_.FollowFile(kToday));  // the file as read

  Write("a.kvl", {"one", "theirs"});
  EXPECT_TRUE(session_.FollowFile(kToday));
  EXPECT_EQ(Shown(), OnDisk("a.kvl"));
  EXPECT_EQ(Count("reloaded"), 1);
  EXPECT_FALSE(session_.FollowFile(kToday));
  // The reload left nothing to save or merge, and nothing to undo back past it.
  EXPECT_EQ(session_.ChangeCount(), 0);
  EXPECT_FALSE(session_.Undo());

  Add("ours");
  Write("a.kvl", {"one", "theirs", "more"});
  EXPECT_FALSE(session_.FollowFile(kToday));
  EXPECT_EQ(Shown(), (Titles{"one", "ours", "theirs"}));
  ASSERT_TRUE(session_.Save());
  EXPECT_EQ(OnDisk("a.kvl"), (Titles{"more", "one", "ours", "theirs"}));
  EXPECT_EQ(Count("password for"), 1);  // the open's only
}

// A version under another password is left alone without a word, and read only once.
TEST_F(Sync, FollowFileLeavesAFileOfAnotherPassword) {
  Write("a.kvl", {"one"});
  Open("a.kvl");
  const std::size_t told = ui_.log.size();
  Write("a.kvl", {"theirs"}, "other");
  EXPECT_FALSE(session_.FollowFile(kToday));
  fs_.faults.readFails = true;
  EXPECT_FALSE(session_.FollowFile(kToday));
  EXPECT_EQ(ui_.log.size(), told);
  EXPECT_EQ(Shown(), (Titles{"one"}));
}

// A check from the timer while another step of the session shows a dialog does nothing.
TEST_F(Sync, FollowFileWaitsForTheStepInProgress) {
  Write("a.kvl", {"one"});
  Write("b.kvl", {"two"});
  Open("a.kvl");
  Write("a.kvl", {"one", "theirs"});
  bool followed = true;
  ui_.onPassword = [&] { followed = session_.FollowFile(kToday); };
  ui_.passwords.push_back(std::nullopt);
  session_.OpenDocument("b.kvl", kToday);
  EXPECT_FALSE(followed);
  EXPECT_EQ(Shown(), (Titles{"one"}));
}

TEST_F(Sync, ARemovedFileIsSavedAgainOnlyWhenAskedFor) {
  for (const bool yes : {false, true}) {
    ui_ = ScriptedUi{};
    Write("a.kvl", {"one"});
    Open("a.kvl");
    Add("ours");
    fs_.Remove("a.kvl");
    EXPECT_FALSE(session_.FollowFile(kToday));
    ui_.yesNo.push_back(yes);
    EXPECT_EQ(session_.Save(), yes);
    EXPECT_EQ(Count("ask-removed a.kvl"), 1);
    EXPECT_EQ(fs_.FileExists("a.kvl"), yes);
    EXPECT_EQ(session_.ChangeCount() != 0, !yes);
    EXPECT_EQ(OnDisk("a.kvl"), (yes ? Titles{"one", "ours"} : Titles{"?"}));
    ui_.saveAnswers.push_back(SaveAnswer::kNo);
    ASSERT_TRUE(session_.CloseDocument());
  }
}

TEST_F(Sync, ALockHeldTooLongIsToldAndWritesNothing) {
  Write("a.kvl", {"one"});
  Open("a.kvl");
  Add("ours");
  fs_.locked.insert("a.kvl");
  EXPECT_FALSE(session_.Save());
  EXPECT_EQ(Count("lock-timeout a.kvl"), 1);
  EXPECT_EQ(Count("save-failed"), 0);
  EXPECT_EQ(session_.ChangeCount(), 1);
  EXPECT_EQ(OnDisk("a.kvl"), (Titles{"one"}));
  fs_.locked.clear();
  EXPECT_TRUE(session_.Save());
}

// Copies are merged in one undo step and saved; only the merged ones go, and only after yes.
TEST_F(Sync, ConflictCopiesAreMergedThenRemovedOnYes) {
  const struct {
    std::optional<std::string> secondPassword;
    bool remove;
    bool firstLeft, secondLeft;
    Titles merged;
  } cases[] = {
      {"copypass", false, true, true, {"c1", "c2", "one"}},
      {"copypass", true, false, false, {"c1", "c2", "one"}},
      {std::nullopt, true, false, true, {"c1", "one"}},
  };
  for (const auto& c : cases) {
    ui_ = ScriptedUi{};
    Write("a.kvl", {"one"});
    Write("a (conflicted copy 1).kvl", {"one", "c1"});
    Write("a (conflicted copy 2).kvl", {"c2"}, "copypass");
    copies_ = {"a (conflicted copy 1).kvl", "a (conflicted copy 2).kvl"};
    ui_.yesNo = {true, c.remove};
    ui_.passwords = {"secret", c.secondPassword};
    ui_.saveAnswers = {SaveAnswer::kNo};  // the previous case's document
    session_.OpenDocument("a.kvl", kToday);
    EXPECT_EQ(Count("ask-copies 2 a.kvl"), 1);
    EXPECT_EQ(Shown(), c.merged);
    EXPECT_EQ(OnDisk("a.kvl"), c.merged);
    EXPECT_EQ(Count("merged: "), 1);
    EXPECT_EQ(session_.ChangeCount(), 0);
    EXPECT_EQ(fs_.FileExists(copies_[0]), c.firstLeft);
    EXPECT_EQ(fs_.FileExists(copies_[1]), c.secondLeft);
    // Each copy is offered once.
    copies_.erase(std::remove_if(copies_.begin(), copies_.end(),
                                 [&](const auto& copy) { return !fs_.FileExists(copy); }),
                  copies_.end());
    Add("later");
    ASSERT_TRUE(session_.Save());
    EXPECT_EQ(Count("ask-copies"), 1);
    ASSERT_TRUE(session_.Undo());
    ASSERT_TRUE(session_.Undo());
    EXPECT_EQ(Shown(), (Titles{"one"}));
  }
}

TEST_F(Sync, DeclinedCopiesAreLeftAlone) {
  Write("a.kvl", {"one"});
  Write("a (conflicted copy 1).kvl", {"c1"});
  copies_ = {"a (conflicted copy 1).kvl"};
  ui_.yesNo = {false};
  Open("a.kvl");
  EXPECT_EQ(Count("ask-copies 1 a.kvl"), 1);
  EXPECT_EQ(Shown(), (Titles{"one"}));
  EXPECT_TRUE(fs_.FileExists(copies_[0]));
  EXPECT_EQ(session_.ChangeCount(), 0);
}

}  // namespace
}  // namespace kvl
