#include "lifecycle/document_session.h"

#include <gtest/gtest.h>

#include <random>

#include "core/dates.h"
#include "lifecycle/copy_rules.h"
#include "lifecycle/scripted_ui.h"
#include "lifecycle/tree_rules.h"
#include "support/allocation_hook.h"
#include "support/fake_services.h"
#include "support/freed_secrets.h"
#include "support/items.h"

namespace kvl {
namespace {

// While above 0, allocations of kFailingSize bytes (a block of a stack's snapshot queue) fail and
// count down; see OnAllocation at the end of this file.
int gFailingAllocations = 0;
std::size_t gFailingSize = 0;

using test::MemoryFileSystem;
using test::SeededRandom;

const double kToday = EncodeDate(2026, 12, 15) + 0.6;

constexpr DocumentFormat kClassic = DocumentFormat::kClassic;
constexpr DocumentFormat kStrong = DocumentFormat::kStrong;
// Strong documents of these tests derive their keys cheaply: nothing here depends on the costs.
constexpr crypto::Argon2Costs kCheap = {1, 8, 1};
using Picked = ScriptedUi::Picked;

class Session : public ::testing::Test {
 protected:
  Session() : session_(settings_, ui_, fs_, random_) {
    session_.SetCostFitter([] { return kCheap; });
  }

  // A document on "disk" whose items were last changed the given number of days ago.
  void WriteDocument(const std::string& name, std::vector<std::pair<std::string, int>> items,
                     bool needCheck = true, DocumentFormat format = kClassic) {
    TPassList list;
    list.Format = format;
    list.StrongCosts = kCheap;
    list.UserName = "Anna";
    list.MasterPassword = "secret";
    list.PassHint = "usual";
    list.NeedCheck = needCheck;
    for (const auto& [title, age] : items) {
      TPassItem item;
      item.Title = title;
      item.Modified = EncodeDate(2026, 12, 15) - age;
      list.AddItem(item);
    }
    ASSERT_EQ(list.SaveFile(name, fs_, random_), 0);
  }

  void Open(const std::string& name, const char* password = "secret") {
    ui_.passwords.push_back(std::string(password));
    session_.OpenDocument(name, kToday);
  }

  // The format of a file on "disk" as it opens with password; nullopt when it does not open.
  std::optional<DocumentFormat> FormatOnDisk(const std::string& name,
                                             const char* password = "secret") {
    TPassList back;
    back.MasterPassword = password;
    if (back.OpenFile(name, fs_) != kOpenOk) return std::nullopt;
    return back.Format;
  }

  void Change() {
    session_.BeginChange();
    TPassItem item;
    item.Title = "new " + std::to_string(session_.ChangeCount());
    session_.Document().AddItem(item);
  }

  // The picture of every item's node, in order.
  std::vector<int> Pictures() const {
    std::vector<int> pictures;
    const TPassList& doc = session_.Document();
    for (int i = 1; i <= doc.ItemCount(); ++i)
      pictures.push_back(ItemPicture(*doc.GetSafeStatus(i)));
    return pictures;
  }

  Settings settings_;
  ScriptedUi ui_;
  MemoryFileSystem fs_;
  SeededRandom random_;
  DocumentSession session_;
};

TEST_F(Session, OpenRemindsOfOldPasswordsAndRecordsLastFile) {
  WriteDocument("a.kvl", {{"fresh", 29}, {"limit", 30}, {"ancient", 400}});
  Open("a.kvl");
  EXPECT_FALSE(session_.NoDocument());
  EXPECT_EQ(session_.CurrentFile(), "a.kvl");
  EXPECT_EQ(settings_.LastFile, "a.kvl");
  EXPECT_EQ(session_.ChangeCount(), 0);
  EXPECT_EQ(session_.Document().ItemCount(), 3);
  EXPECT_EQ(ui_.outOfDate, (std::vector<std::string>{"ancient", "limit"}));
  EXPECT_EQ(Pictures(), (std::vector<int>{kOldItemPicture, kItemPicture, kOldItemPicture}));

  settings_.CheckDate = false;
  ui_.outOfDate.clear();
  Open("a.kvl");
  EXPECT_TRUE(ui_.outOfDate.empty());
  EXPECT_EQ(Pictures(), (std::vector<int>{kItemPicture, kItemPicture, kItemPicture}));
}

// The old-item picture belongs to the item: it moves with it when another item goes in before
// it, goes when the item is edited, comes back with an undone change, and never passes to an item
// that takes an old item's place.
TEST_F(Session, OldItemPicturesFollowTheirItems) {
  WriteDocument("a.kvl", {{"Bank", 400}, {"Mail", 1}});
  Open("a.kvl");
  constexpr int kOld = kOldItemPicture, kNew = kItemPicture;
  ASSERT_EQ(Pictures(), (std::vector<int>{kOld, kNew}));
  TPassList& doc = session_.Document();
  auto today = [](const char* title) {
    TPassItem item;
    item.Title = title;
    item.Modified = EncodeDate(2026, 12, 15);
    return item;
  };

  session_.BeginChange();
  doc.AddItem(today("Alpha"));
  EXPECT_EQ(Pictures(), (std::vector<int>{kNew, kOld, kNew}));

  session_.BeginChange();
  doc.EditItem(2, today("Bank"));
  EXPECT_EQ(Pictures(), (std::vector<int>{kNew, kNew, kNew}));

  ASSERT_TRUE(session_.Undo());
  EXPECT_EQ(Pictures(), (std::vector<int>{kNew, kOld, kNew}));

  session_.BeginChange();
  doc.InitItems();
  doc.AddItem(today("Bank"));
  EXPECT_EQ(Pictures(), (std::vector<int>{kNew}));
}

// Undo and Redo follow the stacks on every route: a change, an undo, and every open, new and
// close, wherever it was started from.
TEST_F(Session, UndoAndRedoFollowTheStacksThroughOpensAndCloses) {
  WriteDocument("a.kvl", {{"one", 1}});
  using Stacks = std::pair<bool, bool>;
  Open("a.kvl");
  EXPECT_EQ(ui_.stacks, Stacks(false, false));
  Change();
  EXPECT_EQ(ui_.stacks, Stacks(true, false));
  ASSERT_TRUE(session_.Undo());
  EXPECT_EQ(ui_.stacks, Stacks(false, true));
  ui_.saveAnswers.push_back(SaveAnswer::kNo);
  Open("a.kvl");
  EXPECT_EQ(ui_.stacks, Stacks(false, false));
  Change();
  ui_.saveAnswers.push_back(SaveAnswer::kNo);
  ASSERT_TRUE(session_.NewDocument("Bo", "pw", "", false, kClassic));
  EXPECT_EQ(ui_.stacks, Stacks(false, false));
  Change();
  ui_.saveAnswers.push_back(SaveAnswer::kNo);
  ASSERT_TRUE(session_.CloseDocument());
  EXPECT_EQ(ui_.stacks, Stacks(false, false));
}

// An undo pushes onto the redo stack as a change pushes onto the undo stack: when memory runs
// short it warns the same way, and the step still happens.
TEST_F(Session, UndoWarnsWhenItsSnapshotFindsNoMemory) {
  using Result = TUndoStack::PushResult;
  const struct {
    int failures;
    Result warning;
  } cases[] = {{1, Result::kPushedAfterDroppingOldest}, {1000, Result::kDropped}};
  for (const auto& c : cases) {
    WriteDocument("a.kvl", {{"one", 1}});
    ui_.saveAnswers.push_back(SaveAnswer::kNo);
    Open("a.kvl");
    // Undo until the redo stack's queue needs a new block, which is refused.
    constexpr int kBlock = 512 / sizeof(void*);
    // (Changes without items: a list of 32 items is a block's size too.)
    for (int i = 0; i <= kBlock; ++i) session_.BeginChange();
    gFailingSize = 512;
    int undone = 0;
    while (ui_.warnings.empty() && undone <= kBlock) {
      gFailingAllocations = c.failures;
      const bool stepped = session_.Undo();
      gFailingAllocations = 0;
      ASSERT_TRUE(stepped);
      ++undone;
    }
    EXPECT_EQ(ui_.warnings, std::vector<Result>{c.warning}) << c.failures;
    EXPECT_EQ(session_.ChangeCount(), kBlock + 1 - undone);
    ui_.warnings.clear();
  }
}

TEST_F(Session, FailedOpensLeaveTheCurrentDocumentAlone) {
  WriteDocument("a.kvl", {{"one", 1}});
  WriteDocument("b.kvl", {{"x", 1}, {"y", 1}});
  Open("a.kvl");
  Change();
  fs_.files["junk.kvl"] = {'n', 'o', 'p', 'e'};
  WriteDocument("s.kvl", {{"x", 1}}, true, kStrong);
  fs_.files["cut.kvl"] = fs_.files["s.kvl"];
  fs_.files["cut.kvl"].pop_back();

  Open("b.kvl", "wrong!");  // wrong password
  Open("s.kvl", "wrong!");
  Open("cut.kvl");   // a damaged strong document: its header still names the owner
  Open("junk.kvl");  // not a document: no password asked
  ui_.passwords.push_back(std::nullopt);
  session_.OpenDocument("b.kvl", kToday);  // cancelled
  ui_.saveAnswers.push_back(SaveAnswer::kCancel);
  Open("b.kvl");  // read fine, but the user keeps the changed document

  EXPECT_EQ(session_.CurrentFile(), "a.kvl");
  EXPECT_EQ(session_.ChangeCount(), 1);
  EXPECT_EQ(session_.Document().ItemCount(), 2);
  EXPECT_EQ(session_.UndoStack().Count(), 1);
  EXPECT_EQ(std::count(ui_.log.begin(), ui_.log.end(), "open-failed 3 b.kvl"), 1);
  EXPECT_EQ(std::count(ui_.log.begin(), ui_.log.end(), "open-failed 2 junk.kvl"), 1);
  EXPECT_EQ(std::count(ui_.log.begin(), ui_.log.end(), "open-failed 3 s.kvl"), 1);
  EXPECT_EQ(std::count(ui_.log.begin(), ui_.log.end(), "open-failed 2 cut.kvl"), 1);
  EXPECT_EQ(std::count(ui_.log.begin(), ui_.log.end(), "password for Anna"), 6);
}

TEST_F(Session, CloseAsksOnlyForAChangedDocument) {
  WriteDocument("a.kvl", {{"one", 1}});
  Open("a.kvl");
  ui_.log.clear();
  EXPECT_TRUE(session_.CloseDocument());
  EXPECT_EQ(ui_.log, std::vector<std::string>{"replaced"});
  EXPECT_TRUE(session_.NoDocument());
  EXPECT_EQ(session_.CurrentFile(), "");
  EXPECT_EQ(settings_.LastFile, "a.kvl");

  Open("a.kvl");
  Change();
  const auto before = fs_.files["a.kvl"];
  ui_.saveAnswers = {SaveAnswer::kCancel, SaveAnswer::kNo};
  EXPECT_FALSE(session_.CloseDocument());
  EXPECT_FALSE(session_.NoDocument());
  EXPECT_TRUE(session_.CloseDocument());  // No: closed without writing
  EXPECT_EQ(fs_.files["a.kvl"], before);
  EXPECT_EQ(session_.UndoStack().Count(), 0);
  EXPECT_EQ(session_.ChangeCount(), 0);
}

TEST_F(Session, SaveAnswerYesWritesThenCloses) {
  WriteDocument("a.kvl", {{"one", 1}});
  Open("a.kvl");
  Change();
  ui_.saveAnswers = {SaveAnswer::kYes};
  EXPECT_TRUE(session_.CloseDocument());
  TPassList back;
  back.MasterPassword = "secret";
  ASSERT_EQ(back.OpenFile("a.kvl", fs_), kOpenOk);
  EXPECT_EQ(back.ItemCount(), 2);
  // No backups from the save prompt.
  EXPECT_EQ(std::count_if(ui_.log.begin(), ui_.log.end(),
                          [](const std::string& l) { return l.rfind("backup", 0) == 0; }),
            0);
}

TEST_F(Session, AFailedSaveAtThePromptKeepsTheDocumentOpen) {
  WriteDocument("a.kvl", {{"one", 1}});
  Open("a.kvl");
  Change();
  fs_.faults.replaceFails = true;
  ui_.saveAnswers = {SaveAnswer::kYes};
  EXPECT_FALSE(session_.BeginQuit());
  EXPECT_FALSE(session_.Quitting());
  EXPECT_FALSE(session_.NoDocument());
  EXPECT_EQ(session_.ChangeCount(), 1);
  EXPECT_EQ(session_.Document().ItemCount(), 2);
  EXPECT_EQ(ui_.log.back(), "save-failed a.kvl");
}

TEST_F(Session, NeverSavedDocument) {
  ASSERT_TRUE(session_.NewDocument("Bob", "pass1234", "", false, kClassic));
  EXPECT_EQ(session_.CurrentFile(), "");
  Change();
  // Save with the file dialog cancelled: nothing written, still changed.
  EXPECT_FALSE(session_.Save());
  EXPECT_EQ(ui_.log.back(), "choose Bob.kvl");
  EXPECT_EQ(session_.ChangeCount(), 1);
  EXPECT_TRUE(fs_.files.empty());
  // Quit, Yes, dialog cancelled: keeps running, document open and changed.
  ui_.saveAnswers = {SaveAnswer::kYes};
  EXPECT_FALSE(session_.BeginQuit());
  EXPECT_FALSE(session_.NoDocument());
  EXPECT_EQ(ui_.log[ui_.log.size() - 2], "ask-save ");
  // Save chooses a file, records it and backs it up.
  ui_.saveFiles = {ScriptedUi::Picked{"bob.kvl"}};
  EXPECT_TRUE(session_.Save());
  EXPECT_EQ(settings_.LastFile, "bob.kvl");
  EXPECT_EQ(ui_.log.back(), "backup bob.kvl");
  EXPECT_EQ(session_.ChangeCount(), 0);
  EXPECT_TRUE(session_.BeginQuit());
  EXPECT_FALSE(session_.BeginQuit());  // a second request does nothing
}

// A new document has the format asked for, whatever the one before it had; the save dialog of a
// document never saved comes up with that format and may change it.
TEST_F(Session, NewDocumentsAreSavedInTheirFormat) {
  ASSERT_TRUE(session_.NewDocument("Bob", "pass1234", "", false, kStrong));
  EXPECT_EQ(session_.Document().Format, kStrong);
  EXPECT_EQ(session_.Document().StrongCosts, kCheap);  // fitted to the machine
  Change();
  ui_.saveFiles = {Picked{"bob.kvl"}};
  ASSERT_TRUE(session_.Save());
  EXPECT_EQ(FormatOnDisk("bob.kvl", "pass1234"), kStrong);
  Change();
  ASSERT_TRUE(session_.Save());  // no dialog: the document's own format
  EXPECT_EQ(ui_.offered, std::vector<DocumentFormat>{kStrong});
  EXPECT_EQ(FormatOnDisk("bob.kvl", "pass1234"), kStrong);
  EXPECT_EQ(ui_.formatChanges, 0);

  ASSERT_TRUE(session_.NewDocument("Cy", "pass1234", "", false, kClassic));
  EXPECT_EQ(session_.Document().Format, kClassic);
  session_.Document().StrongCosts = kCheap;
  Change();
  ui_.saveAnswers = {SaveAnswer::kYes};
  ui_.saveFiles = {Picked{"cy.kvl", kStrong}};
  ASSERT_TRUE(session_.CloseDocument());
  EXPECT_EQ(ui_.offered.back(), kClassic);
  EXPECT_EQ(ui_.formatChanges, 1);
  EXPECT_EQ(FormatOnDisk("cy.kvl", "pass1234"), kStrong);
}

// Save as switches the format both ways. The switch is no edit: undo and redo keep the format,
// and after the save the document counts as unchanged, as after any save.
TEST_F(Session, SaveAsSwitchesTheFormatBothWays) {
  WriteDocument("a.kvl", {{"one", 1}});
  Open("a.kvl");
  session_.Document().StrongCosts = kCheap;
  Change();
  ui_.saveFiles = {std::nullopt};
  EXPECT_FALSE(session_.SaveAs());
  EXPECT_EQ(session_.Document().Format, kClassic);
  ui_.saveFiles = {Picked{"b.kvl", kStrong}};
  ASSERT_TRUE(session_.SaveAs());
  EXPECT_EQ(ui_.offered, (std::vector<DocumentFormat>{kClassic, kClassic}));
  EXPECT_EQ(ui_.formatChanges, 1);
  EXPECT_EQ(session_.ChangeCount(), 0);
  EXPECT_EQ(FormatOnDisk("a.kvl"), kClassic);
  EXPECT_EQ(FormatOnDisk("b.kvl"), kStrong);

  ASSERT_TRUE(session_.Undo());
  EXPECT_EQ(session_.Document().Format, kStrong);
  EXPECT_EQ(session_.Document().StrongCosts, kCheap);
  EXPECT_EQ(session_.ChangeCount(), -1);
  ASSERT_TRUE(session_.Save());
  EXPECT_EQ(FormatOnDisk("b.kvl"), kStrong);

  ui_.saveFiles = {Picked{"c.kvl", kClassic}};
  ASSERT_TRUE(session_.SaveAs());
  EXPECT_EQ(ui_.offered.back(), kStrong);
  ASSERT_TRUE(session_.Redo());
  EXPECT_EQ(session_.Document().Format, kClassic);
  ASSERT_TRUE(session_.Save());
  TPassList back;
  back.MasterPassword = "secret";
  ASSERT_EQ(back.OpenFile("c.kvl", fs_), kOpenOk);
  EXPECT_EQ(back.Format, kClassic);
  EXPECT_EQ(back.ItemCount(), 2);
  EXPECT_EQ(ui_.formatChanges, 2);
}

// The name and the format go together: a later Save retries both.
TEST_F(Session, SaveAsRecordsTheNameAndFormatEvenWhenTheSaveFails) {
  ASSERT_TRUE(session_.NewDocument("Bob", "pass1234", "", false, kClassic));
  Change();
  fs_.faults.createFails = true;
  ui_.saveFiles = {ScriptedUi::Picked{"elsewhere.kvl", DocumentFormat::kStrong}};
  EXPECT_FALSE(session_.SaveAs());
  EXPECT_EQ(settings_.LastFile, "elsewhere.kvl");
  EXPECT_EQ(session_.CurrentFile(), "elsewhere.kvl");
  EXPECT_EQ(session_.Document().Format, DocumentFormat::kStrong);
  EXPECT_EQ(session_.ChangeCount(), 1);
}

TEST_F(Session, UndoAcrossASaveCountsAsAChange) {
  WriteDocument("a.kvl", {{"one", 1}});
  Open("a.kvl");
  Change();
  Change();
  EXPECT_TRUE(session_.Save());
  EXPECT_TRUE(session_.Undo());
  EXPECT_EQ(session_.ChangeCount(), -1);
  EXPECT_EQ(session_.Document().ItemCount(), 2);
  EXPECT_TRUE(session_.Redo());
  EXPECT_EQ(session_.ChangeCount(), 0);
  EXPECT_EQ(session_.Document().ItemCount(), 3);
  EXPECT_TRUE(session_.Undo());
  ui_.log.clear();
  ui_.saveAnswers = {SaveAnswer::kNo};
  EXPECT_TRUE(session_.CloseDocument());
  EXPECT_EQ(ui_.log.front(), "ask-save a.kvl");
  EXPECT_FALSE(session_.Undo());
}

TEST_F(Session, UndoAllTheWayGivesTheOpenedDocument) {
  WriteDocument("a.kvl", {{"one", 1}, {"two", 2}});
  Open("a.kvl");
  for (int i = 0; i < 5; ++i) Change();
  session_.BeginChange();
  session_.Document().UserName = "Changed";
  while (session_.Undo()) {
  }
  EXPECT_EQ(session_.Document().ItemCount(), 2);
  EXPECT_EQ(session_.Document().UserName, "Anna");
  EXPECT_EQ(session_.ChangeCount(), 0);
  while (session_.Redo()) {
  }
  EXPECT_EQ(session_.Document().ItemCount(), 7);
  EXPECT_EQ(session_.Document().UserName, "Changed");
}

// Everything undo and redo must bring back: the user data and every item with its status.
std::string Dump(const TPassList& list) {
  std::string out = list.UserName + "|" + list.MasterPassword + "|" + list.PassHint + "\n";
  for (int i = 1; i <= list.ItemCount(); ++i) {
    const TPassItem& item = *list.GetItem(i);
    const TSafeStatus& status = *list.GetSafeStatus(i);
    out += item.Title + "|" + item.User + "|" + item.Password + "|" + item.Comment + "|" +
           std::to_string(item.Modified) + "|" + std::to_string(status.MarkCount) + "\n";
  }
  return out;
}

// Random work on a document, as the window's actions do it, against a model of the history:
// at every step the document is the model's current state in the format the last Save as chose,
// and at the end undo all the way gives the opened document and redo all the way the latest state.
TEST_F(Session, NoEditIsEverLostToUndoAndRedo) {
  WriteDocument("a.kvl", {{"Mail", 1}, {"Bank", 2}, {"Shop", 3}});
  Open("a.kvl");
  session_.Document().StrongCosts = kCheap;
  DocumentFormat format = kClassic;
  TPassList source;
  for (const char* title : {"Mail", "Bank", "Game"}) {
    TPassItem item;
    item.Title = title;
    source.AddItem(item);
  }
  std::mt19937 rng(7);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  // "Café" and "Ärger" go through both formats: UTF-8 in the list, Windows-1252 in a classic file.
  const char* titles[] = {"Mail",        "mail",        "Bank",        "Zoo",
                          "Mail(other)", "Caf\xC3\xA9", "\xC3\x84rger"};
  std::vector<std::string> history = {Dump(session_.Document())};
  std::size_t position = 0;
  for (int step = 0; step < 400; ++step) {
    TPassList& doc = session_.Document();
    const int action = pick(9);
    if (action == 0) {
      ASSERT_EQ(session_.Undo(), position > 0);
      if (position > 0) --position;
    } else if (action == 1) {
      ASSERT_EQ(session_.Redo(), position + 1 < history.size());
      if (position + 1 < history.size()) ++position;
    } else if (action == 2) {
      // Half the saves are a Save as in the other format.
      if (pick(2) == 0) {
        format = format == kClassic ? kStrong : kClassic;
        ui_.saveFiles = {Picked{"a.kvl", format}};
        ASSERT_TRUE(session_.SaveAs());
      } else {
        ASSERT_TRUE(session_.Save());
      }
      ASSERT_EQ(FormatOnDisk("a.kvl", doc.MasterPassword.c_str()), format) << "step " << step;
    } else {
      session_.BeginChange();
      TPassItem item;
      item.Title = titles[pick(static_cast<int>(std::size(titles)))];
      item.Password = std::to_string(step);
      if (action == 3 || doc.ItemCount() == 0) {
        doc.AddItem(item);
      } else if (action == 4) {
        doc.EditItem(1 + pick(doc.ItemCount()), item);
      } else if (action == 5) {
        doc.DelItem(1 + pick(doc.ItemCount()));
      } else if (action == 6) {
        doc.GetSafeStatus(1 + pick(doc.ItemCount()))->MarkCount = step;
      } else if (action == 7) {
        CopyItems(doc, source, "other.kvl");
      } else {
        doc.UserName = "Owner " + std::to_string(step);
        if (step % 2 == 0) doc.InitItems();
      }
      history.resize(position + 1);
      history.push_back(Dump(doc));
      ++position;
    }
    ASSERT_EQ(Dump(session_.Document()), history[position]) << "step " << step;
    ASSERT_EQ(session_.Document().Format, format) << "step " << step;
  }
  while (session_.Undo()) {
  }
  EXPECT_EQ(Dump(session_.Document()), history.front());
  while (session_.Redo()) {
  }
  EXPECT_EQ(Dump(session_.Document()), history.back());
}

TEST_F(Session, EndOfTheWindowsSession) {
  WriteDocument("a.kvl", {{"one", 1}});
  Open("a.kvl");
  Change();
  ui_.saveAnswers = {SaveAnswer::kCancel, SaveAnswer::kNo};
  EXPECT_FALSE(session_.QueryEndSession());
  EXPECT_TRUE(session_.QueryEndSession());
  EXPECT_FALSE(session_.Quitting());
}

// The typed passwords and the documents' passwords are wiped before their memory goes, whatever
// an open ends with, and when a new document or another open replaces the one before.
TEST_F(Session, PasswordsAreWipedBeforeTheirMemoryGoes) {
  const std::string shortPassword = "Marker-Session-Password-1";
  const std::string longPassword = "Marker-Session-Password-Much-Longer-2";
  const std::string wrongPassword = "Marker-Session-Password-Wrong-3";
  const std::string itemSecret = "Marker-Session-Item-Secret-4";
  for (const auto& [name, password] :
       {std::pair{"a.kvl", shortPassword}, {"b.kvl", longPassword}}) {
    TPassList list;
    list.MasterPassword = password;
    list.UserName = "Anna";
    list.AddItem(test::MakeItem("Bank", "anna", itemSecret, "", EncodeDate(2026, 12, 1)));
    ASSERT_EQ(list.SaveFile(name, fs_, random_), 0);
  }
  const std::vector<std::string> secrets = {shortPassword, longPassword, wrongPassword, itemSecret};
  auto expectNoneFreed = [&](const char* what, const std::function<void()>& step) {
    test::FreedSecrets freed(secrets);
    step();
    EXPECT_EQ(freed.TotalHits(), 0) << what;
  };
  auto open = [&](const char* file, const std::string& password) {
    ui_.passwords.push_back(password);
    session_.OpenDocument(file, kToday);
  };

  expectNoneFreed("open", [&] { open("a.kvl", shortPassword); });
  ASSERT_EQ(session_.CurrentFile(), "a.kvl");
  expectNoneFreed("wrong password", [&] { open("b.kvl", wrongPassword); });
  ASSERT_EQ(session_.CurrentFile(), "a.kvl");
  Change();
  ui_.saveAnswers = {SaveAnswer::kCancel};
  expectNoneFreed("refused close", [&] { open("b.kvl", longPassword); });
  ASSERT_EQ(session_.CurrentFile(), "a.kvl");
  expectNoneFreed("undo", [&] { session_.Undo(); });
  ui_.saveAnswers = {SaveAnswer::kNo};
  expectNoneFreed("redo, then another open", [&] {
    session_.Redo();
    open("b.kvl", longPassword);
  });
  ASSERT_EQ(session_.CurrentFile(), "b.kvl");
  expectNoneFreed("new document", [&] {
    session_.NewDocument("Anna", shortPassword, "", true, kClassic);
    open("a.kvl", shortPassword);
  });
  ASSERT_EQ(session_.CurrentFile(), "a.kvl");
}

}  // namespace
}  // namespace kvl

void kvl::test::OnAllocation(std::size_t size) {
  if (kvl::gFailingAllocations > 0 && size == kvl::gFailingSize) {
    --kvl::gFailingAllocations;
    throw std::bad_alloc();
  }
}
