// A strongly protected document through Korvale.exe's windows under Wine: made new with the
// option's check box, saved, refused with a wrong password or damaged, opened from a drop, saved
// as classic through the save dialog's file type and opened again as the last file, and made
// from a classic one that was given a text its code page lacks. The document's node tells the
// format all along.
#include <windows.h>

#include <commctrl.h>
#include <dlgs.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/action_table.h"
#include "core/cost_fit.h"
#include "core/pass_list.h"
#include "e2e/driver.h"
#include "settings/registry_store.h"
#include "settings/settings.h"
#include "win/resource_ids.h"

namespace kvl::e2e {
namespace {

namespace fs = std::filesystem;

// An open or save of a strong document derives its key for about half a second, far longer
// under a loaded machine: waits that span one are generous.
constexpr auto kSlow = 60s;

class StrongDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry_.DeleteKeyTree(kProgramKey);
    registry_.OpenKey(kPluginsKey, true)->WriteNumber("Count", 0);
    auto settings = registry_.OpenKey(kSettingsKey, true);
    settings->WriteNumber("ShowWelcome", 0);
    settings->WriteNumber("AutoBack", 0);
    settings->WriteNumber("StrongNew", 1);
    folder_ = fs::temp_directory_path() / "kvl-strong-e2e";
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    korvale_.Kill();
    registry_.DeleteKeyTree(kProgramKey);
    fs::remove_all(folder_);
  }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }

  void Start(const std::string& arguments = {}) {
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

  void Confirm(HWND dialog) {
    Click(Child(dialog, IDOK));
    ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(dialog); }, kSlow));
  }

  void EnterPassword(const std::string& password) {
    HWND dialog = WaitForDialog("Open");
    ASSERT_NE(dialog, nullptr) << "no password was asked for";
    SetText(Child(dialog, IDC_OPEN_PASS), password);
    Confirm(dialog);
  }

  // The next message box's text, answered with OK.
  std::string NextMessage() {
    auto box = WaitForMessageBox({korvale_.Id(), "#32770", "", {}}, kSlow);
    if (!box) return "(no message)";
    Answer(*box, IDOK);
    WaitUntil([&] { return !::IsWindow(box->window); });
    return box->text;
  }

  // Answers the save dialog: checks the file type it came up with, picks one (0 classic,
  // 1 strong) and the path.
  void AnswerSaveDialog(int offeredType, int type, const std::string& path) {
    HWND dialog = WaitForDialog("Save Korvale document");
    ASSERT_NE(dialog, nullptr);
    HWND types = Child(dialog, cmb1);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(::SendMessageA(types, CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(::SendMessageA(types, CB_GETCURSEL, 0, 0), offeredType);
    if (type != offeredType) {
      ::SendMessageA(types, CB_SETCURSEL, static_cast<WPARAM>(type), 0);
      ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELENDOK),
                     reinterpret_cast<LPARAM>(types));
    }
    HWND name = nullptr;
    // The dialog fills its name field while it starts: type once the text stays.
    ASSERT_TRUE(WaitUntil([&] {
      name = FindChild(dialog, "Edit", "");
      if (name == nullptr) return false;
      if (Text(name) != path) SetText(name, path);
      return Text(name) == path;
    }));
    Confirm(dialog);
  }

  // The label of the document's node, read inside Korvale (a tree item's text lives there).
  std::string DocumentNode() {
    HWND tree = Child(main_, IDC_MAIN_TREE);
    win::UniqueHandle process(::OpenProcess(
        PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, korvale_.Id()));
    constexpr std::size_t kTextSize = 300;
    auto* remote =
        static_cast<char*>(::VirtualAllocEx(process.get(), nullptr, sizeof(TVITEMA) + kTextSize,
                                            MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (remote == nullptr) return "(no memory in Korvale)";
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    item.pszText = remote + sizeof item;
    item.cchTextMax = kTextSize;
    char text[kTextSize] = {};
    ::WriteProcessMemory(process.get(), remote, &item, sizeof item, nullptr);
    ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote));
    ::ReadProcessMemory(process.get(), remote + sizeof item, text, sizeof text - 1, nullptr);
    ::VirtualFreeEx(process.get(), remote, 0, MEM_RELEASE);
    return text;
  }

  bool NodeShows(const std::string& label) {
    return WaitUntil([&] { return DocumentNode() == label; }, kSlow);
  }

  void Quit() {
    Run(Action::Quit);
    ASSERT_TRUE(korvale_.WaitForExit(kSlow).has_value()) << "Korvale did not end";
  }

  // The next message box's text, answered with button.
  std::string AnswerMessage(int button) {
    auto box = WaitForMessageBox({korvale_.Id(), "#32770", "", {}}, kSlow);
    if (!box) return "(no message)";
    Answer(*box, button);
    WaitUntil([&] { return !::IsWindow(box->window); });
    return box->text;
  }

  // A document of Anna's written here: strong with the password "secret", or classic without
  // password checking under another password, as someone who replaced the file would make it.
  static void Write(const std::string& file, DocumentFormat format) {
    TPassList list;
    list.Format = format;
    list.StrongCosts = {1, 8, 1};
    list.UserName = "Anna";
    list.MasterPassword = format == DocumentFormat::kStrong ? "secret" : "attacker";
    list.NeedCheck = format == DocumentFormat::kStrong;
    TPassItem item;
    item.Title = "Bank";
    list.AddItem(item);
    ASSERT_EQ(list.SaveFile(file), 0);
  }

  // The document on disk, opened with its password.
  static TPassList Saved(const std::string& file) {
    TPassList list;
    list.MasterPassword = "secret";
    EXPECT_EQ(list.OpenFile(file), kOpenOk) << file;
    return list;
  }

  RegistryStore registry_{HKEY_CURRENT_USER};
  fs::path folder_;
  Program korvale_;
  HWND main_ = nullptr;
};

TEST_F(StrongDocumentTest, NewStrongDocumentSavedReopenedAndSavedAsClassic) {
  const std::string doc = Path("strong.kvl");
  const std::string copy = Path("classic.kvl");
  const std::string damaged = Path("damaged.kvl");
  constexpr char kStrongNode[] = "Anna (strong protection)";

  // New, with the option's check box ticked, one item, saved: the save dialog offers strong.
  Start();
  Run(Action::New);
  HWND dialog = WaitForDialog("New User");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(IsChecked(Child(dialog, IDC_NEW_STRONG))) << "StrongNew did not tick the box";
  SetText(Child(dialog, IDC_NEW_NAME), "Anna");
  SetText(Child(dialog, IDC_NEW_PASS1), "secret");
  SetText(Child(dialog, IDC_NEW_PASS2), "secret");
  Confirm(dialog);
  EXPECT_TRUE(NodeShows(kStrongNode));
  Run(Action::Insert);
  dialog = WaitForDialog("Insert an item");
  ASSERT_NE(dialog, nullptr);
  SetText(Child(dialog, IDC_ITEM_TITLE), "Mail");
  SetText(Child(dialog, IDC_ITEM_PASS), "pw");
  Confirm(dialog);
  Run(Action::Save);
  AnswerSaveDialog(1, 1, doc);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(doc); }, kSlow));
  Quit();
  {
    const TPassList saved = Saved(doc);
    EXPECT_EQ(saved.Format, DocumentFormat::kStrong);
    EXPECT_FALSE(StrongCostsBelowDefaults(saved.StrongCosts));  // fitted to this machine
    EXPECT_EQ(saved.ItemCount(), 1);
  }

  // A wrong password and a damaged file are told apart; the document then opens from a drop.
  std::vector<char> bytes(fs::file_size(doc));
  {
    std::FILE* in = std::fopen(doc.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), in), bytes.size());
    std::fclose(in);
    bytes.back() ^= 1;  // the sealed content's last byte
    std::FILE* out = std::fopen(damaged.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), out), bytes.size());
    std::fclose(out);
  }
  Start("\"" + doc + "\"");
  EnterPassword("wrong-one");
  EXPECT_EQ(NextMessage(), "The password for the file \"" + doc + "\" was error!");
  ASSERT_TRUE(DropFiles(main_, {damaged}));
  EnterPassword("secret");
  EXPECT_EQ(NextMessage(), "The format of the file \"" + damaged +
                               "\" was error!\nPlease ensure that you've opened a Korvale "
                               "document.");
  ASSERT_TRUE(DropFiles(main_, {doc}));
  EnterPassword("secret");
  EXPECT_TRUE(NodeShows(kStrongNode));

  // Save as, with the classic file type: the node follows at once; the copy is classic.
  Run(Action::Saveas);
  AnswerSaveDialog(1, 0, copy);
  EXPECT_TRUE(NodeShows("Anna"));
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(copy); }, kSlow));
  Quit();
  EXPECT_EQ(Saved(doc).Format, DocumentFormat::kStrong);
  {
    const TPassList saved = Saved(copy);
    EXPECT_EQ(saved.Format, DocumentFormat::kClassic);
    EXPECT_EQ(saved.ItemCount(), 1);
  }

  // Opened again as the last file: classic, and the next Save as offers classic.
  Start();
  EnterPassword("secret");
  EXPECT_TRUE(NodeShows("Anna"));
  Run(Action::Saveas);
  HWND save = WaitForDialog("Save Korvale document");
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(::SendMessageA(Child(save, cmb1), CB_GETCURSEL, 0, 0), 0);
  Click(Child(save, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(save); }));
  Quit();
}

// A strong document replaced by a classic one without password checking opens with any password:
// Korvale asks before it shows it, and again before it saves it classic. A classic document made
// strong recommends a new master password.
TEST_F(StrongDocumentTest, AReplacedStrongDocumentIsShownAndSavedClassicOnlyWhenAsked) {
  const std::string doc = Path("bank.kvl");
  // The replacement's items are unreadable texts with dates of any age: no reminder of old ones.
  registry_.OpenKey(kSettingsKey, true)->WriteNumber("CheckDate", 0);
  Write(doc, DocumentFormat::kStrong);
  Start("\"" + doc + "\"");
  EnterPassword("secret");
  EXPECT_TRUE(NodeShows("Anna (strong protection, weak key)")) << DocumentNode();
  Quit();

  Write(doc, DocumentFormat::kClassic);
  Start("\"" + doc + "\"");
  EnterPassword("secret");
  const std::string warning = AnswerMessage(IDNO);
  EXPECT_NE(warning.find("had strong protection when Korvale last saw it"), std::string::npos)
      << warning;
  EXPECT_TRUE(NodeShows("No files opened"));

  ASSERT_TRUE(DropFiles(main_, {doc}));
  EnterPassword("secret");
  AnswerMessage(IDYES);
  EXPECT_TRUE(NodeShows("Anna"));
  Run(Action::Save);
  const std::string question = AnswerMessage(IDYES);
  EXPECT_NE(question.find("Save it with strong protection again?"), std::string::npos) << question;
  EXPECT_TRUE(NodeShows("Anna (strong protection)"));
  // Saved strong from a classic file: the recommendation of a new master password follows.
  HWND converted = WaitForDialog("Strong protection");
  ASSERT_NE(converted, nullptr) << "no recommendation of a new master password";
  EXPECT_TRUE(IsChecked(Child(converted, IDC_CONV_PASSWORD)));
  EXPECT_FALSE(::IsWindowEnabled(Child(converted, IDC_CONV_BACKUPS)));  // backups are off here
  // A new master password, as recommended: the strong file takes it at once.
  Confirm(converted);
  HWND change = WaitForDialog("Change your password");
  ASSERT_NE(change, nullptr) << "the new password was not asked for";
  SetText(Child(change, IDC_PASS_OLD), "secret");
  SetText(Child(change, IDC_PASS_NEW1), "fresh-one");
  SetText(Child(change, IDC_PASS_NEW2), "fresh-one");
  const fs::file_time_type before = fs::last_write_time(doc);
  Confirm(change);
  ASSERT_TRUE(WaitUntil([&] { return fs::last_write_time(doc) != before; }, kSlow));
  Quit();
  TPassList saved;
  saved.MasterPassword = "fresh-one";
  ASSERT_EQ(saved.OpenFile(doc), kOpenOk);
  EXPECT_EQ(saved.Format, DocumentFormat::kStrong);
}

// A classic document given a title Windows-1252 lacks: the save asks, naming the item, the field
// and the character; No writes nothing, Yes saves the document strong. Before that, a title
// longer than 255 bytes of UTF-8 is refused by the item dialog, which names the field.
TEST_F(StrongDocumentTest, AClassicDocumentAsksBeforeItTakesATextItsCodePageLacks) {
  const std::string doc = Path("bank.kvl");
  TPassList classic;
  classic.UserName = "Anna";
  classic.MasterPassword = "secret";
  ASSERT_EQ(classic.SaveFile(doc), 0);
  const auto bytes = [&doc] {
    std::ifstream in(doc, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  const std::string before = bytes();
  const std::string bank = "\xD0\x91\xD0\xB0\xD0\xBD\xD0\xBA";
  std::string longTitle;
  for (int i = 0; i < 128; ++i) longTitle += "\xD0\x96";  // 128 letters, 256 bytes
  Start("\"" + doc + "\"");
  EnterPassword("secret");

  Run(Action::Insert);
  HWND insert = WaitForDialog("Insert an item");
  ASSERT_NE(insert, nullptr);
  SetText(Child(insert, IDC_ITEM_TITLE), longTitle);
  Click(Child(insert, IDOK));
  const auto tooLong = WaitForMessageBox({korvale_.Id(), "#32770", "", {insert}}, kSlow);
  ASSERT_TRUE(tooLong.has_value()) << "a title too long was taken";
  EXPECT_NE(tooLong->text.find("The title is longer than Korvale keeps: 255 bytes"),
            std::string::npos)
      << tooLong->text;
  Answer(*tooLong, IDOK);
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(tooLong->window); }));
  ASSERT_TRUE(::IsWindow(insert));
  SetText(Child(insert, IDC_ITEM_TITLE), bank);
  Confirm(insert);

  Run(Action::Save);
  const std::string question = AnswerMessage(IDNO);
  EXPECT_NE(question.find("The title of the item \"" + bank +
                          "\" has the character U+0411 (\xD0\x91), which a document with "
                          "classic protection cannot hold."),
            std::string::npos)
      << question;
  EXPECT_NE(question.find("Save the document with strong protection instead?"), std::string::npos);
  EXPECT_EQ(bytes(), before);
  EXPECT_TRUE(NodeShows("Anna"));

  Run(Action::Save);
  AnswerMessage(IDYES);
  EXPECT_TRUE(NodeShows("Anna (strong protection)")) << DocumentNode();
  HWND converted = WaitForDialog("Strong protection");
  ASSERT_NE(converted, nullptr) << "no recommendation of a new master password";
  Click(Child(converted, IDCANCEL));
  ASSERT_TRUE(WaitUntil([&] { return !::IsWindow(converted); }));
  Quit();
  const TPassList saved = Saved(doc);
  EXPECT_EQ(saved.Format, DocumentFormat::kStrong);
  ASSERT_EQ(saved.ItemCount(), 1);
  EXPECT_EQ(saved.GetItem(1)->Title, bank);
}

}  // namespace
}  // namespace kvl::e2e
