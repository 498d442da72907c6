// Texts in every script through Korvale.exe's windows under Wine: a strong document whose folder,
// name, owner, master password and items are in Cyrillic, Greek, CJK, Arabic, Hebrew, Hangul and
// emoji opens from the command line, the open dialog and a drop and shows its titles; a search and
// an item's title typed in Cyrillic arrive whole; the backup in a Cyrillic folder and every text
// of the document come back byte for byte after Korvale saves it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/action_table.h"
#include "core/dates.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

// Opens and saves of a strong document derive its key: waits that span one are generous.
constexpr auto kSlow = 60s;

const std::string kFolder = "C:\\Пароли";
const std::string kDocument = kFolder + "\\日本語.kvl";
const std::string kBackups = kFolder + "\\Резервные копии\\";
constexpr char kOwner[] = "Анна";
constexpr char kHint[] = "как обычно, 🐈";
constexpr char kMaster[] = "Пароль-κλειδί-鍵";

struct Texts {
  std::string title, user, password, comment;
  bool operator==(const Texts&) const = default;
};

void PrintTo(const Texts& t, std::ostream* out) {
  *out << '{' << t.title << " | " << t.user << " | " << t.password << " | " << t.comment << '}';
}

const Texts kItems[] = {
    {"Почта Яндекс", "анна.иванова", "пароль-Ж7", "личный ящик"},
    {"Τράπεζα Πειραιώς", "άννα", "κωδικός-9", "κάρτα"},
    {"日本語の銀行", "花子", "秘密の鍵", "みずほ"},
    {"البنك الأهلي", "آنا", "كلمة-سر", "حساب جاري"},
    {"בנק הפועלים", "אנה", "סוד", "חשבון"},
    {"네이버", "김민지", "비밀번호", "메일"},
    {"Кафе ☕🔑", "anna😀", "p🔑ss", "🎉 день рождения"},
};

// A path for the file system functions, which would read a narrow string in another code page.
fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::vector<Texts> TextsOf(const TPassList& list) {
  std::vector<Texts> texts;
  for (int i = 1; i <= list.ItemCount(); ++i) {
    const TPassItem& item = *list.GetItem(i);
    texts.push_back({item.Title, item.User, item.Password, item.Comment});
  }
  return texts;
}

// Items in the order the document keeps them.
std::vector<Texts> Sorted(std::vector<Texts> texts) {
  std::sort(texts.begin(), texts.end(),
            [](const Texts& a, const Texts& b) { return TitleLess(a.title, b.title); });
  return texts;
}

std::vector<std::string> TitlesOf(const std::vector<Texts>& texts) {
  std::vector<std::string> titles;
  for (const Texts& t : texts) titles.push_back(t.title);
  return titles;
}

class UnicodeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    registry_.OpenKey(kPluginsKey, true)->WriteNumber("Count", 0);
    settings_ = registry_.OpenKey(kSettingsKey, true);
    settings_->WriteNumber("ShowWelcome", 0);
    settings_->WriteNumber("AutoBack", 0);
    fs::remove_all(PathOf(kFolder));
    fs::create_directories(PathOf(kFolder));
    TPassList list;
    list.Format = DocumentFormat::kStrong;
    list.StrongCosts = kDefaultStrongCosts;  // not re-keyed when Korvale saves it
    list.UserName = kOwner;
    list.PassHint = kHint;
    list.MasterPassword = kMaster;
    list.NeedCheck = true;
    for (const Texts& t : kItems) {
      TPassItem item;
      item.Title = t.title;
      item.User = t.user;
      item.Password = t.password;
      item.Comment = t.comment;
      item.Modified = Today();
      list.AddItem(item);
    }
    ASSERT_EQ(list.SaveFile(kDocument), 0);
  }
  void TearDown() override {
    korvale_.Kill();
    settings_.reset();
    registry_.DeleteKeyTree(kProgramKey);
    fs::remove_all(PathOf(kFolder));
  }

  void Start(const std::string& arguments) {
    ASSERT_TRUE(korvale_.Start(WindowsPath(KVL_KORVALE_EXE), arguments));
    main_ = WaitForWindow({korvale_.Id(), "TfrmMain", "Korvale", {}});
    ASSERT_NE(main_, nullptr) << "the main window did not appear";
  }

  void Run(Action action) {
    ::PostMessageA(main_, WM_COMMAND, static_cast<WPARAM>(CommandOf(action)), 0);
  }

  HWND WaitForDialog(const char* caption) {
    return WaitForWindow({korvale_.Id(), "#32770", caption, {}}, kSlow);
  }

  void EnterPassword() {
    HWND dialog = WaitForDialog("Open");
    ASSERT_NE(dialog, nullptr) << "no password was asked for";
    SetText(Child(dialog, IDC_OPEN_PASS), kMaster);
    ASSERT_TRUE(Confirm(dialog, kSlow));
  }

  // The tree's texts once it shows the document with that many items: its node, then the titles.
  std::vector<std::string> ShownTexts(std::size_t items) {
    HWND tree = Child(main_, IDC_MAIN_TREE);
    std::vector<std::string> texts;
    WaitUntil([&] { return (texts = TreeTexts(tree)).size() == items + 1; }, kSlow);
    return texts;
  }

  void ExpectShown(const std::vector<Texts>& items) {
    const std::vector<std::string> texts = ShownTexts(items.size());
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), std::string(kOwner) + " (strong protection)");
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), TitlesOf(items));
  }

  // Saves through the action and waits until the file has been replaced (its time is first set
  // back, since two saves can fall within one tick of the file system's clock).
  void SaveAndWait() {
    const fs::path file = PathOf(kDocument);
    const auto written = fs::last_write_time(file) - std::chrono::hours(1);
    fs::last_write_time(file, written);
    Run(Action::Save);
    ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(file) != written; }, kSlow));
  }

  void Quit() {
    Run(Action::Quit);
    ASSERT_TRUE(korvale_.WaitForExit(kSlow).has_value()) << "Korvale did not end";
  }

  // A document on disk, opened with the master password; its owner, hint and items are checked.
  static void ExpectSaved(const std::string& file, const std::vector<Texts>& items) {
    SCOPED_TRACE(file);
    TPassList list;
    list.MasterPassword = kMaster;
    ASSERT_EQ(list.OpenFile(file), kOpenOk);
    EXPECT_EQ(list.Format, DocumentFormat::kStrong);
    EXPECT_EQ(list.UserName, kOwner);
    EXPECT_EQ(list.PassHint, kHint);
    EXPECT_EQ(TextsOf(list), items);
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  std::unique_ptr<StoreKey> settings_;
  Program korvale_;
  HWND main_ = nullptr;
};

TEST_F(UnicodeTest, OpensFromTheCommandLineTheOpenDialogAndADrop) {
  const std::vector<Texts> items = Sorted({std::begin(kItems), std::end(kItems)});
  Start("\"" + kDocument + "\"");
  EnterPassword();
  ExpectShown(items);
  // Each item's fields show its texts.
  HWND tree = Child(main_, IDC_MAIN_TREE);
  HWND title = Child(main_, IDC_TXT_TITLE);
  for (const Texts& item : items) {
    SCOPED_TRACE(item.title);
    PressKey(tree, VK_DOWN);
    EXPECT_TRUE(WaitUntil([&] { return Text(title) == item.title; }));
    EXPECT_TRUE(WaitUntil([&] { return Text(Child(main_, IDC_TXT_NAME)) == item.user; }));
  }
  // A search typed from the document's node finds the item.
  PressKey(tree, VK_HOME);
  ASSERT_TRUE(WaitUntil([&] { return Text(title).empty(); }));
  HWND find = Child(main_, IDC_TXT_FIND);
  TypeText(find, "Яндекс");
  EXPECT_TRUE(WaitUntil([&] { return Text(find) == "Яндекс"; })) << Text(find);
  PressKey(find, VK_RETURN);
  EXPECT_TRUE(WaitUntil([&] { return Text(title) == "Почта Яндекс"; })) << Text(title);

  Run(Action::Close);
  ASSERT_EQ(ShownTexts(0), std::vector<std::string>{"No files opened"});
  Run(Action::Open);
  ASSERT_TRUE(AnswerFileDialog(WaitForDialog("Open..."), kDocument, kSlow));
  EnterPassword();
  ExpectShown(items);

  Run(Action::Close);
  ASSERT_EQ(ShownTexts(0), std::vector<std::string>{"No files opened"});
  ASSERT_TRUE(DropFiles(main_, {kDocument}));
  EnterPassword();
  ExpectShown(items);
  Quit();
  EXPECT_EQ(settings_->ReadText("LastFile"), kDocument);
}

TEST_F(UnicodeTest, ATypedItemTheBackupAndEveryTextComeBackExactly) {
  settings_->WriteNumber("AutoBack", 1);
  settings_->WriteText("BackPath1", kBackups);
  const Texts added = {"Новая запись ёЁ 🔑", "Ωμέγα", "密码-пароль", "مرحبا 👋"};
  std::vector<Texts> items(std::begin(kItems), std::end(kItems));
  items.push_back(added);
  items = Sorted(items);

  Start("\"" + kDocument + "\"");
  EnterPassword();
  Run(Action::Insert);
  HWND insert = WaitForDialog("Insert an item");
  ASSERT_NE(insert, nullptr);
  TypeText(Child(insert, IDC_ITEM_TITLE), added.title);
  EXPECT_TRUE(WaitUntil([&] { return Text(Child(insert, IDC_ITEM_TITLE)) == added.title; }))
      << Text(Child(insert, IDC_ITEM_TITLE));
  SetText(Child(insert, IDC_ITEM_USER), added.user);
  SetText(Child(insert, IDC_ITEM_PASS), added.password);
  SetText(Child(insert, IDC_ITEM_COMMENT), added.comment);
  ASSERT_TRUE(Confirm(insert, kSlow));
  ExpectShown(items);

  SaveAndWait();
  const CalendarDate today = DecodeDate(Today());
  char date[16];
  std::snprintf(date, sizeof date, "%.4d-%.2d-%.2d", today.Year, today.Month, today.Day);
  const std::string backup = kBackups + date + "\\日本語.kvl";
  EXPECT_TRUE(WaitUntil([&] { return fs::exists(PathOf(backup)); }, kSlow)) << backup;
  Quit();
  ExpectSaved(kDocument, items);
  ExpectSaved(backup, items);
}

}  // namespace
}  // namespace kvl::e2e
