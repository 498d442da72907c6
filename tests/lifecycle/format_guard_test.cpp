// A document that was strong when this program last saw it and comes back classic (a replaced
// file), documents made strong from classic ones (on request, or to hold a character the classic
// code page lacks), and strong costs far below today's.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "core/cost_fit.h"
#include "core/dates.h"
#include "lifecycle/document_session.h"
#include "lifecycle/scripted_ui.h"
#include "settings/format_memory.h"
#include "settings/memory_key_store.h"
#include "support/fake_services.h"

namespace kvl {
namespace {

constexpr DocumentFormat kClassic = DocumentFormat::kClassic;
constexpr DocumentFormat kStrong = DocumentFormat::kStrong;
constexpr crypto::Argon2Costs kCheap = {1, 8, 1};
// What the fitter of these tests gives: as cheap, but told apart from what the files carry.
constexpr crypto::Argon2Costs kFitted = {1, 16, 1};
const double kToday = EncodeDate(2026, 12, 16) + 0.5;

class FormatGuard : public ::testing::Test {
 protected:
  FormatGuard() : session_(settings_, ui_, fs_, random_), memory_(store_) {
    session_.SetFormatMemory(&memory_);
    session_.SetCostFitter([] { return kFitted; });
  }

  // A document of Anna's on "disk" holding "bank" and any other titles: the attacker's kind is
  // classic without password checking, made with a password of their own, which opens with any
  // other.
  void Write(const std::string& name, DocumentFormat format, const char* password = "secret",
             bool needCheck = true, crypto::Argon2Costs costs = kCheap,
             const std::vector<std::string>& titles = {}) {
    TPassList list;
    list.Format = format;
    list.StrongCosts = costs;
    list.UserName = "Anna";
    list.MasterPassword = password;
    list.NeedCheck = needCheck;
    for (const std::string& title : titles) Add(list, title);
    Add(list, "bank");
    ASSERT_EQ(list.SaveFile(name, fs_, random_), 0);
  }

  static void Add(TPassList& list, const std::string& title) {
    TPassItem item;
    item.Title = title;
    list.AddItem(item);
  }

  void Open(const std::string& name) {
    ui_.passwords.push_back(std::string("secret"));
    session_.OpenDocument(name, kToday);
  }

  std::optional<TPassList> OnDisk(const std::string& name, const std::string& password = "secret") {
    TPassList back;
    back.MasterPassword = password;
    if (back.OpenFile(name, fs_) != kOpenOk) return std::nullopt;
    return back;
  }

  void Change(const std::string& title = "new") {
    session_.BeginChange();
    Add(session_.Document(), title);
  }

  // How many of the lines the user interface was told start with prefix.
  long Told(const std::string& prefix) const {
    return std::count_if(ui_.log.begin(), ui_.log.end(),
                         [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
  }

  Settings settings_;
  ScriptedUi ui_;
  test::MemoryFileSystem fs_;
  test::SeededRandom random_;
  DocumentSession session_;
  MemoryKeyStore store_;
  StoredFormatMemory memory_;
};

// A strong file replaced by a classic one: asked before it is shown, and again before it is saved
// classic; each answer does what it says.
TEST_F(FormatGuard, AReplacedStrongDocumentIsShownAndSavedClassicOnlyWhenTheUserSaysSo) {
  struct Case {
    const char* name;
    bool showIt;
    SaveAnswer save;
    bool shown;
    std::optional<DocumentFormat> after;  // the file's format after the save (nullopt: unchanged)
    bool stillRemembered;
  };
  const Case cases[] = {
      {"not shown", false, SaveAnswer::kCancel, false, std::nullopt, true},
      {"shown, save cancelled", true, SaveAnswer::kCancel, true, std::nullopt, true},
      {"shown, saved strong", true, SaveAnswer::kYes, true, kStrong, true},
      {"shown, saved classic", true, SaveAnswer::kNo, true, kClassic, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write("a.kvl", kStrong);
    Open("a.kvl");
    ASSERT_FALSE(session_.NoDocument());
    ASSERT_TRUE(memory_.WasStrong("A.KVL"));  // the same file, spelt as Windows allows
    ASSERT_TRUE(session_.CloseDocument());

    Write("a.kvl", kClassic, "attacker", false);
    ui_.log.clear();
    ui_.yesNo = {c.showIt};
    Open("a.kvl");
    EXPECT_EQ(ui_.log.at(1), "ask-open-classic a.kvl");
    EXPECT_EQ(!session_.NoDocument(), c.shown);
    if (!c.shown) {
      EXPECT_TRUE(memory_.WasStrong("a.kvl"));
      continue;
    }
    Change();
    ui_.downgradeAnswers = {c.save};
    EXPECT_EQ(session_.Save(), c.save != SaveAnswer::kCancel);
    EXPECT_EQ(ui_.log.back() == "ask-save-classic a.kvl", c.save == SaveAnswer::kCancel);
    TPassList back;
    back.MasterPassword = "secret";
    if (c.after) {
      ASSERT_EQ(back.OpenFile("a.kvl", fs_), kOpenOk);
      EXPECT_EQ(back.Format, *c.after);
      EXPECT_EQ(back.ItemCount(), 2);
    } else {
      back.MasterPassword = "attacker";
      ASSERT_EQ(back.OpenFile("a.kvl", fs_), kOpenOk);
      EXPECT_EQ(back.Format, kClassic);
      EXPECT_EQ(back.ItemCount(), 1);
    }
    EXPECT_EQ(memory_.WasStrong("a.kvl"), c.stillRemembered);
    if (c.save == SaveAnswer::kCancel) ui_.saveAnswers = {SaveAnswer::kNo};
    ASSERT_TRUE(session_.CloseDocument());
  }
}

// Following the file: a classic file put where the open strong document was is not taken, even
// one that opens with the document's password (an old copy); the document stays strong.
TEST_F(FormatGuard, FollowingTheFileNeverTakesAClassicOneWhereAStrongOneWas) {
  Write("f.kvl", kStrong);
  Open("f.kvl");
  Write("f.kvl", kClassic);  // the same password, checked
  EXPECT_FALSE(session_.FollowFile(kToday));
  EXPECT_EQ(session_.Document().Format, kStrong);
  Change();
  ASSERT_TRUE(session_.Save());
  const std::optional<TPassList> back = OnDisk("f.kvl");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Format, kStrong);
}

// Classic documents never known as strong are opened and saved without a question.
TEST_F(FormatGuard, ClassicDocumentsNeverStrongAreNotAskedAbout) {
  Write("c.kvl", kClassic);
  Open("c.kvl");
  Change();
  ASSERT_TRUE(session_.Save());
  for (const std::string& line : ui_.log)
    EXPECT_EQ(line.find("classic"), std::string::npos) << line;
  EXPECT_FALSE(memory_.WasStrong("c.kvl"));
}

// The list keeps the most recent documents first, forgets one saved classic, and stops at its
// size.
TEST(StoredFormatMemory, KeepsTheMostRecentFirstUpToItsSize) {
  MemoryKeyStore store;
  StoredFormatMemory memory(store);
  for (int i = 0; i < kStrongFilesMax + 2; ++i) memory.Remember("C:\\d" + std::to_string(i), true);
  EXPECT_FALSE(memory.WasStrong("C:\\d0"));
  EXPECT_FALSE(memory.WasStrong("C:\\d1"));
  EXPECT_TRUE(memory.WasStrong("c:\\D2"));
  memory.Remember("C:\\d2", true);
  EXPECT_EQ(std::get<std::string>(store.ValuesOf(kStrongFilesKey).at("1")), "C:\\d2");
  memory.Remember("C:\\D5", false);
  EXPECT_FALSE(memory.WasStrong("C:\\d5"));
  EXPECT_EQ(store.ValuesOf(kStrongFilesKey).size(), static_cast<std::size_t>(kStrongFilesMax - 1));
  EXPECT_FALSE(memory.WasStrong(""));
}

// Only a document that was classic in a file and is now saved strong counts as converted: its
// old copies give the master password away. A new document saved strong has none.
TEST_F(FormatGuard, AConversionIsToldOnceAfterItsSave) {
  Write("c.kvl", kClassic);
  Open("c.kvl");
  Change();
  ui_.saveFiles = {ScriptedUi::Picked{"s.kvl", kStrong}};
  ASSERT_TRUE(session_.SaveAs());
  EXPECT_EQ(session_.Document().StrongCosts, kFitted);
  // Backups of both names are the classic copies to offer.
  EXPECT_EQ(ui_.log.back(), "converted c.kvl to s.kvl");
  Change();
  ASSERT_TRUE(session_.Save());
  EXPECT_NE(ui_.log.back(), "converted c.kvl to s.kvl");
  EXPECT_TRUE(memory_.WasStrong("s.kvl"));

  ASSERT_TRUE(session_.NewDocument("Bob", "pass1234", "", true, kClassic));
  ui_.log.clear();
  Change();
  ui_.saveFiles = {ScriptedUi::Picked{"n.kvl", kStrong}};
  ASSERT_TRUE(session_.Save());
  for (const std::string& line : ui_.log) EXPECT_EQ(line.find("converted"), std::string::npos);
}

// Costs far below today's defaults are replaced at the next save by fitted ones, and the file
// keeps opening with the same password. Costs merely below them (the defaults of the single-lane
// days) are kept by Save, and fitted anew when Save as picks strong protection again.
TEST_F(FormatGuard, WeakCostsAreFittedAnewAtTheNextSave) {
  ASSERT_TRUE(StrongCostsWeak(kCheap));
  Write("w.kvl", kStrong);
  Open("w.kvl");
  EXPECT_EQ(session_.Document().StrongCosts, kCheap);
  Change();
  const int nodeRedraws = ui_.formatChanges;
  ASSERT_TRUE(session_.Save());
  EXPECT_EQ(ui_.formatChanges, nodeRedraws + 1);  // the node no longer says "weak key"
  std::optional<TPassList> back = OnDisk("w.kvl");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->StrongCosts, kFitted);
  EXPECT_EQ(back->ItemCount(), 2);

  // Half the defaults' work, in as many lanes as the defaults so that it derives in parallel.
  const crypto::Argon2Costs older = {kDefaultStrongCosts.passes, kDefaultStrongCosts.memoryKiB / 2,
                                     kDefaultStrongCosts.lanes};
  ASSERT_FALSE(StrongCostsWeak(older));
  ASSERT_TRUE(StrongCostsBelowDefaults(older));
  Write("o.kvl", kStrong, "secret", true, older);
  Open("o.kvl");
  Change();
  ASSERT_TRUE(session_.Save());
  back = OnDisk("o.kvl");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->StrongCosts, older);
  ui_.saveFiles = {ScriptedUi::Picked{"o.kvl", kStrong}};
  ASSERT_TRUE(session_.SaveAs());
  back = OnDisk("o.kvl");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->StrongCosts, kFitted);
}

// Every text of a classic document is asked about by its item, field and character. No writes
// nothing and keeps the changes; Yes saves the document strong, a conversion told as any other.
TEST_F(FormatGuard, TheUserChoosesBetweenStrongProtectionAndNotSaving) {
  struct Case {
    const char* name;
    std::function<void(TPassList&)> change;
    std::string asked;
    std::string password;  // the master password after the change
  };
  const Case changes[] = {
      {"title",
       [](TPassList& d) {
         TPassItem item = *d.GetItem(1);
         item.Title = "\xD0\x91\xD0\xB0\xD0\xBD\xD0\xBA";
         d.EditItem(1, item);
       },
       "title of \xD0\x91\xD0\xB0\xD0\xBD\xD0\xBA: U+0411", "secret"},
      {"comment",
       [](TPassList& d) {
         TPassItem item = *d.GetItem(1);
         item.Comment = "pin \xE6\x97\xA5\xE6\x9C\xAC";
         d.EditItem(1, item);
       },
       "comment of bank: U+65E5", "secret"},
      {"document's user name", [](TPassList& d) { d.UserName = "\xD0\x90nna"; },
       "user name: U+0410", "secret"},
      {"master password", [](TPassList& d) { d.MasterPassword = "\xD0\xBF\xD0\xB0ss1"; },
       "master password: U+043F", "\xD0\xBF\xD0\xB0ss1"},
  };
  for (const Case& c : changes) {
    for (const bool yes : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (yes ? ", yes" : ", no"));
      // A file of its own: one saved strong is remembered as strong.
      const std::string file = std::string(c.name) + (yes ? " yes.kvl" : " no.kvl");
      Write(file, kClassic);
      const std::vector<std::uint8_t> before = fs_.files.at(file);
      Open(file);
      ui_.log.clear();
      session_.BeginChange();
      c.change(session_.Document());
      ui_.strongAnswers = {yes};

      EXPECT_EQ(session_.Save(), yes);
      EXPECT_EQ(ui_.log.at(0), "ask-strong " + c.asked);
      EXPECT_EQ(Told("save-failed"), 0);
      if (!yes) {
        EXPECT_EQ(fs_.files.at(file), before);
        EXPECT_NE(session_.ChangeCount(), 0);
        EXPECT_EQ(session_.Document().Format, kClassic);
        ui_.saveAnswers = {SaveAnswer::kNo};
        ASSERT_TRUE(session_.CloseDocument());
        continue;
      }
      EXPECT_EQ(session_.ChangeCount(), 0);
      EXPECT_EQ(session_.Document().StrongCosts, kFitted);
      EXPECT_EQ(ui_.log.back(), "converted " + file + " to " + file);
      const std::optional<TPassList> back = OnDisk(file, c.password);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->Format, kStrong);
      EXPECT_EQ(back->UserName, session_.Document().UserName);
      EXPECT_EQ(back->GetItem(1)->Title, session_.Document().GetItem(1)->Title);
      EXPECT_EQ(back->GetItem(1)->Comment, session_.Document().GetItem(1)->Comment);
      ASSERT_TRUE(session_.CloseDocument());
    }
  }
}

// A document never saved is asked about the same way; it was never classic in a file, so there
// is no conversion to follow up.
TEST_F(FormatGuard, ANewDocumentIsAskedAboutToo) {
  ASSERT_TRUE(session_.NewDocument("Anna", "secret", "", true, kClassic));
  Change("\xE9\x8A\x80\xE8\xA1\x8C");
  ui_.saveFiles = {ScriptedUi::Picked{"n.kvl", kClassic}};
  ui_.strongAnswers = {true};
  ASSERT_TRUE(session_.Save());
  EXPECT_EQ(Told("ask-strong title of \xE9\x8A\x80\xE8\xA1\x8C: U+9280"), 1);
  EXPECT_EQ(Told("converted"), 0);
  const std::optional<TPassList> back = OnDisk("n.kvl", "secret");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Format, kStrong);
  ASSERT_EQ(back->ItemCount(), 1);
  EXPECT_EQ(back->GetItem(1)->Title, "\xE9\x8A\x80\xE8\xA1\x8C");
}

// Another program made the file strong and added a Cyrillic item: the merge brings it into the
// classic document, and the save of the merge asks. No leaves the other program's file as it was
// and the merged document open; the next save asks again.
TEST_F(FormatGuard, AMergeThatBringsInTextClassicCannotHoldAsks) {
  Write("c.kvl", kClassic);
  Open("c.kvl");
  const std::string cyrillic = "\xD0\x96\xD0\xB0";
  Write("c.kvl", kStrong, "secret", true, kCheap, {cyrillic});
  const std::vector<std::uint8_t> theirs = fs_.files.at("c.kvl");
  Change("mail");
  ui_.strongAnswers = {false, true};

  EXPECT_FALSE(session_.Save());
  EXPECT_EQ(Told("merged"), 1);
  EXPECT_EQ(ui_.log.back(), "ask-strong title of " + cyrillic + ": U+0416");
  EXPECT_EQ(fs_.files.at("c.kvl"), theirs);
  EXPECT_NE(session_.ChangeCount(), 0);
  EXPECT_EQ(session_.Document().ItemCount(), 3);

  ASSERT_TRUE(session_.Save());
  const std::optional<TPassList> back = OnDisk("c.kvl", "secret");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Format, kStrong);
  ASSERT_EQ(back->ItemCount(), 3);
  EXPECT_EQ(back->GetItem(3)->Title, cyrillic);
}

// A classic title of 200 letters "é" takes 400 bytes of UTF-8, more than a strong document keeps:
// after Yes the strong save refuses it, which is told once, with no second question.
TEST_F(FormatGuard, TextTooLongForStrongProtectionIsToldWithoutAnotherQuestion) {
  std::string accented;
  for (int i = 0; i < 200; ++i) accented += "\xC3\xA9";
  Write("c.kvl", kClassic, "secret", true, kCheap, {accented});
  Open("c.kvl");
  const std::vector<std::uint8_t> before = fs_.files.at("c.kvl");
  Change("\xD0\x96");
  ui_.strongAnswers = {true, true};

  EXPECT_FALSE(session_.Save());
  EXPECT_EQ(Told("ask-strong"), 1);
  EXPECT_EQ(ui_.log.back(), "refused title of " + accented + ": U+0000");
  EXPECT_EQ(fs_.files.at("c.kvl"), before);
  EXPECT_NE(session_.ChangeCount(), 0);
}

}  // namespace
}  // namespace kvl
