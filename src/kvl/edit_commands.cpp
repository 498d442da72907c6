// The commands that read one item or change a document: show, search, add, edit, rm, passwd and
// merge. Every change goes through the safe save, so a failed write leaves the file as it was.
#include <algorithm>
#include <cctype>
#include <vector>

#include "core/burn.h"
#include "core/code_page.h"
#include "core/dates.h"
#include "core/document_format.h"
#include "core/pass_list.h"
#include "kvl/backup_copies.h"
#include "kvl/command_context.h"
#include "kvl/exchange.h"
#include "kvl/generate.h"
#include "kvl/item_table.h"
#include "kvl/strong_costs.h"
#include "lifecycle/backup_rules.h"
#include "lifecycle/item_rules.h"
#include "lifecycle/merge_rules.h"
#include "lifecycle/search_rules.h"
#include "settings/path_text.h"
#include "settings/settings.h"

namespace kvl::cli {
namespace {

// What a password shows as unless asked for: the same for every password, so that not even
// its length shows.
constexpr std::string_view kMaskedPassword = "********";

// The backup copy of the file just saved: the program's default name pattern under the folder
// --backup names, "\" of the pattern making sub-folders.
int WriteBackup(Context& c, const Writable& document) {
  std::string folder;
  if (!c.host.NativePath(*c.inv.backup, folder)) {
    return c.Fail(
        kExitUsage,
        *c.inv.backup + ": this folder name cannot be expressed in the system's code page");
  }
  const CalendarDate today = DecodeDate(Today());
  const std::string pattern = Settings{}.BackFile;
  const std::optional<std::string> name =
      ExpandBackupPattern(pattern, BaseNameOfFile(WithBackslashes(c.path)),
                          BackupDateText(today.Year, today.Month, today.Day));
  if (!name) return c.Fail(kExitIo, "the backup name pattern \"" + pattern + "\" is not valid");
  std::string target = folder;
  if (!target.empty() && target.back() != '/' && target.back() != '\\') target += '/';
  target += *name;
  std::replace(target.begin(), target.end(), '\\', '/');
  const std::string targetFolder = target.substr(0, target.rfind('/'));
  if (const int rc = c.host.EnsureFolder(targetFolder); rc != 0) {
    return c.Fail(kExitIo, "the document was saved, but the backup folder " + targetFolder +
                               " cannot be made: " + c.host.ErrorText(rc));
  }
  if (const int rc = SaveDocumentFile(target, document.header, document.password, document.items,
                                      c.host.Files(), c.host.Random());
      rc != 0) {
    return c.Fail(kExitIo, "the document was saved, but the backup " + target +
                               " cannot be written: " + c.host.ErrorText(rc));
  }
  return 0;
}

// Title order's folding: only the letters a to z count as their capitals.
char Folded(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameFolded(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return Folded(x) == Folded(y); });
}

// The position of the item the command's TITLE names: the one with exactly that title, else the
// one whose title differs from it only in the case of a to z; of several, the one --index
// counts to among them in the order list shows (imports make equal titles freely, so a script
// needs a way to name each). 0, with the message written and rc set, when none fits, or several
// and no --index picks one.
int FindTitle(Context& c, const TPassList& list, int& rc) {
  std::string title;
  if ((rc = DocumentText(c, "the title", c.inv.operand, title)) != 0) return 0;
  // Positions in the order kvl list shows, which messages count in.
  const std::vector<int> order = ShownOrder(list);
  std::vector<std::size_t> exact, folded;
  for (std::size_t n = 0; n < order.size(); ++n) {
    const std::string& t = list.GetItem(order[n])->Title;
    if (t == title) exact.push_back(n);
    if (SameFolded(t, title)) folded.push_back(n);
  }
  const std::vector<std::size_t>& found = exact.empty() ? folded : exact;
  if (found.empty()) {
    rc = c.FailOnFile(kExitData, "no item has the title " + QuotedText(title));
    return 0;
  }
  const std::size_t pick = c.inv.index ? static_cast<std::size_t>(*c.inv.index) : 1;
  if (pick <= found.size() && (found.size() == 1 || c.inv.index)) return order[found[pick - 1]];
  std::string names;
  for (std::size_t n : found) {
    names += (names.empty() ? "" : ", ") + std::string("item ") + std::to_string(n + 1) + " " +
             QuotedText(list.GetItem(order[n])->Title);
  }
  const std::string count = std::to_string(found.size());
  rc = c.FailOnFile(kExitData, "the title " + QuotedText(title) + " matches " + count +
                                   (found.size() == 1 ? " item: " : " items: ") + names +
                                   (c.inv.index ? "; --index " + std::to_string(pick) +
                                                      " is not among them (1 to " + count + ")"
                                                : "; pick one with --index 1 to " + count));
  return 0;
}

// Opens the document and finds the item TITLE names; 0 or the exit code, with index set. For a
// change, a document without check words is refused first: after a mistyped password its titles
// are unreadable, and "no item has the title" would hide why.
int OpenItem(Context& c, TPassList& list, int& index, bool toChange) {
  if (const int rc = Open(c, list); rc != 0) return rc;
  if (toChange) {
    if (const int rc = RefuseUnproven(c, list.Header()); rc != 0) return rc;
  }
  int rc = 0;
  index = FindTitle(c, list, rc);
  return rc;
}

int TitleProblem(Context& c, ItemTitleProblem problem, const std::string& title) {
  switch (problem) {
    case ItemTitleProblem::kNone: return 0;
    case ItemTitleProblem::kEmpty: return c.Fail(kExitData, "the title must not be empty");
    case ItemTitleProblem::kExists:
      return c.FailOnFile(kExitData,
                          "the title " + QuotedText(title) + " already exists; pick another title");
  }
  return 0;
}

// An item's password, typed twice without echo at the terminal, else the next line of input
// (UTF-8 text, as every text kvl reads).
int ReadItemPassword(Context& c, const std::string& title, std::string& password) {
  std::string line;
  const std::string prompt = "Password for the item " + QuotedText(title) + ": ";
  if (c.host.StdinIsTerminal()) {
    std::string again;
    const bool read = c.host.ReadHiddenLine(prompt, password) &&
                      c.host.ReadHiddenLine("Repeat the item's password: ", again);
    const bool same = read && again == password;
    Burn(again);
    return same ? 0 : c.Fail(kExitData, "the two item passwords differ");
  }
  if (!ReadLine(c.in, line)) return c.Fail(kExitData, "no password given for the item");
  const int rc = DocumentText(c, "the item's password", line, password);
  Burn(line);
  return rc;
}

// The texts the options give, checked before anyone types a password.
struct GivenTexts {
  std::string title, user, comment;
  ~GivenTexts() {
    Burn(user);
    Burn(comment);
  }
};

int ReadGivenTexts(Context& c, GivenTexts& texts) {
  const Invocation& inv = c.inv;
  if (inv.command == Command::kAdd) {
    if (const int rc = DocumentText(c, "the title", inv.operand, texts.title); rc != 0) return rc;
  } else if (inv.title) {
    if (const int rc = DocumentText(c, "--title", *inv.title, texts.title); rc != 0) return rc;
  }
  if (inv.user) {
    if (const int rc = DocumentText(c, "--user", *inv.user, texts.user); rc != 0) return rc;
  }
  if (inv.comment) {
    if (const int rc = DocumentText(c, "--comment", *inv.comment, texts.comment); rc != 0) {
      return rc;
    }
  }
  return 0;
}

// The system's name of a file named on the command line; 0, or kExitUsage with the message written.
int SystemPath(Context& c, const std::string& name, std::string& path) {
  if (c.host.NativePath(name, path)) return 0;
  return c.Fail(kExitUsage,
                name + ": this file name cannot be expressed in the system's code page");
}

// merge's BASE: an earlier state of FILE, so FILE's master password is tried first; when that
// does not open it, BASE's own is asked as OTHER's was.
int OpenBase(Context& c, const std::string& path, const std::string& password, TPassList& base) {
  base.MasterPassword = password;
  if (c.host.Files().FileExists(path) && base.OpenFile(path, c.host.Files()) == kOpenOk) return 0;
  return OpenDocument(c, *c.inv.base, path, base);
}

}  // namespace

std::string WithBackslashes(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

// A classic document without check words opens with any password; a mistyped one would put
// unreadable texts over every item, for good. A strong document opens only with its password.
int RefuseUnproven(Context& c, const DocumentHeader& header) {
  if (header.NeedCheck || header.Format == DocumentFormat::kStrong || c.inv.force) return 0;
  return c.FailOnFile(kExitData,
                      "does not check its master password, so a wrong one would save "
                      "unreadable texts over it; add --force if the password is right");
}

// The same for a document items are copied from: with a wrong password its items would be
// unreadable texts, saved into the document for good.
int RefuseUnprovenSource(Context& c, const std::string& name, const DocumentHeader& header) {
  if (header.NeedCheck || header.Format == DocumentFormat::kStrong || c.inv.force) return 0;
  return c.Fail(kExitData, name +
                               ": does not check its master password, so a wrong one would copy "
                               "unreadable texts from it; add --force if the password is right");
}

// Saves over the command's file, then writes the backup copy of what was saved when --backup
// asks for one. A strong document read with weak costs is re-keyed with costs fitted here.
int Store(Context& c, const Writable& given) {
  const DocumentHeader rekeyed = HeaderToSave(given.header, c.host);
  const Writable document{rekeyed, given.password, given.items};
  std::optional<TPassList> merged;
  if (const int rc = SaveOverFile(c, document, WhenChanged::kMerge, merged); rc != 0) return rc;
  if (!c.inv.backup) return 0;
  if (!merged) return WriteBackup(c, document);
  const DocumentHeader header = merged->Header();
  return WriteBackup(c, {header, merged->MasterPassword, TPassList::Items(*merged)});
}

int Save(Context& c, const Writable& document) {
  if (const int rc = RefuseUnproven(c, document.header); rc != 0) return rc;
  return Store(c, document);
}

int Save(Context& c, const TPassList& list) {
  const DocumentHeader header = list.Header();
  return Save(c, {header, list.MasterPassword, TPassList::Items(list)});
}

int Show(Context& c) {
  TPassList list;
  int index = 0;
  if (const int rc = OpenItem(c, list, index, false); rc != 0) return rc;
  const TPassItem& item = *list.GetItem(index);
  std::string& out = c.out;
  out += "title: " + QuotedText(item.Title) + "\nuser: " + QuotedText(item.User) + "\npassword: ";
  if (c.inv.showPassword) {
    std::string shown = QuotedText(item.Password);
    out += shown;
    Burn(shown);
  } else {
    out += kMaskedPassword;
  }
  out +=
      "\ncomment: " + QuotedText(item.Comment) + "\nmodified: " + FormatDate(item.Modified) + "\n";
  return 0;
}

int Search(Context& c) {
  TPassList list;
  if (const int rc = Open(c, list); rc != 0) return rc;
  // The search field holds 255 bytes; a text that is not UTF-8 matches nothing.
  if (!IsValidUtf8(c.inv.operand)) return 0;
  const std::string text = ShortText(c.inv.operand);
  if (text.empty()) return 0;
  for (int i : ShownOrder(list)) {
    if (FindItem(list, text, i, i) == i) c.out += list.GetItem(i)->Title + "\n";
  }
  return 0;
}

int Add(Context& c) {
  GivenTexts texts;
  if (const int rc = ReadGivenTexts(c, texts); rc != 0) return rc;
  if (texts.title.empty()) return TitleProblem(c, ItemTitleProblem::kEmpty, texts.title);
  // Adding changes no other item, so the document is read as a table of its texts, which takes
  // a fraction of the memory and time of a whole list.
  ItemTable items;
  DocumentHeader header;
  SecretText password;
  if (const int rc = OpenItems(c, items, header, &password.text, ItemTable::Order::kList);
      rc != 0) {
    return rc;
  }
  // Before the item's password is asked for: it would be typed for nothing.
  if (const int rc = RefuseUnproven(c, header); rc != 0) return rc;
  if (const int rc = TitleProblem(c, CheckItemTitle(items, texts.title, nullptr), texts.title);
      rc != 0) {
    return rc;
  }
  TPassItem item;
  const int rc = c.inv.generate ? GenerateItemPassword(c.inv.generatorOptions, c.host.Random(),
                                                       item.Password, c.err)
                                : ReadItemPassword(c, texts.title, item.Password);
  if (rc != 0) return rc;
  item.Title = texts.title;
  item.User = texts.user;
  item.Comment = texts.comment;
  item.Modified = Today();
  items.Add(ViewOf(item));
  // In the list's order, the new item before those of an equal title, as the insert dialog puts
  // it: a strong document keeps that order.
  items.Sort(ItemTable::Order::kList);
  return Save(c, {header, password.text, items});
}

int Edit(Context& c) {
  GivenTexts texts;
  if (const int rc = ReadGivenTexts(c, texts); rc != 0) return rc;
  TPassList list;
  int index = 0;
  if (const int rc = OpenItem(c, list, index, true); rc != 0) return rc;
  TPassItem item = *list.GetItem(index);
  if (c.inv.title) {
    const ItemTitleProblem problem = CheckItemTitle(list, texts.title, &item.Title);
    if (const int titleRc = TitleProblem(c, problem, texts.title); titleRc != 0) return titleRc;
    item.Title = texts.title;
  }
  if (c.inv.user) item.User = texts.user;
  if (c.inv.comment) item.Comment = texts.comment;
  if (c.inv.passwordFromStdin) {
    std::string password;
    const int rc = ReadItemPassword(c, item.Title, password);
    item.Password = password;
    Burn(password);
    if (rc != 0) return rc;
  }
  item.Modified = Today();
  list.EditItem(index, std::move(item));
  return Save(c, list);
}

int Remove(Context& c) {
  TPassList list;
  int index = 0;
  if (const int rc = OpenItem(c, list, index, true); rc != 0) return rc;
  list.DelItem(index);
  return Save(c, list);
}

int Passwd(Context& c) {
  std::string hint;
  if (c.inv.hint) {
    if (const int rc = DocumentText(c, "--hint", *c.inv.hint, hint); rc != 0) return rc;
  }
  TPassList list;
  if (const int rc = Open(c, list); rc != 0) return rc;
  // Turning checking on is refused without --force too: its check words would seal a mistyped
  // password in for good, so that the document opened only with that one, its texts unreadable.
  if (const int rc = RefuseUnproven(c, list.Header()); rc != 0) return rc;
  if (c.inv.needCheck) {
    // The master password stays: the one just typed is the one the check words are made of.
    const bool checks = list.NeedCheck || list.Format == DocumentFormat::kStrong;
    if (checks && !c.inv.hint) {
      c.err += "kvl: " + c.inv.file + ": checks its master password already; nothing to change\n";
      return 0;
    }
    list.NeedCheck = true;
  } else {
    std::string password;
    const int rc = ReadNewPassword(c, password);
    list.MasterPassword = password;
    Burn(password);
    if (rc != 0) return rc;
  }
  if (c.inv.hint) list.PassHint = hint;
  return Save(c, list);
}

// After a classic document became strong with the same master password: every classic copy
// left behind (a synced folder's history, backups) lets an attacker test guesses at no cost, and
// the password found opens the strong document too. kvl deletes no file; it names the copies
// under --backup it knows.
void RecommendNewPassword(Context& c) {
  c.err += "kvl: " + c.inv.file +
           ": is strong now, but with the same master password: any classic copy of it left "
           "behind (a synced folder's history, backups) lets anyone test guesses at that password "
           "at no cost, and the one found opens the strong document too; change it now with 'kvl "
           "passwd " +
           c.inv.file + "'\n";
  std::string folder;
  if (!c.inv.backup || !c.host.NativePath(*c.inv.backup, folder)) return;
  std::string names;
  for (const BackupCopy& copy : FindBackupCopies(c.host.Files(), folder, c.path)) {
    if (copy.format == DocumentFormat::kClassic) names += (names.empty() ? "" : ", ") + copy.path;
  }
  if (!names.empty()) {
    c.err += "kvl: " + c.inv.file + ": classic copies that give the old password away: " + names +
             " (kvl deletes no file)\n";
  }
}

int Convert(Context& c) {
  TPassList list;
  if (const int rc = Open(c, list); rc != 0) return rc;
  // Asked of the document as it was read: after the change it would pass as strong.
  if (const int rc = RefuseUnproven(c, list.Header()); rc != 0) return rc;
  const bool wasClassic = list.Format == DocumentFormat::kClassic;
  list.Format = *c.inv.convertTo == "strong" ? DocumentFormat::kStrong : DocumentFormat::kClassic;
  // A strong document converted to strong again gets costs fitted here and a fresh salt.
  if (list.Format == DocumentFormat::kStrong) list.StrongCosts = NewStrongCosts(c.host);
  const DocumentHeader header = list.Header();
  if (const int rc = Store(c, {header, list.MasterPassword, TPassList::Items(list)}); rc != 0) {
    return rc;
  }
  if (wasClassic && list.Format == DocumentFormat::kStrong) RecommendNewPassword(c);
  return 0;
}

int Merge(Context& c) {
  std::string otherPath, basePath;
  if (const int rc = SystemPath(c, c.inv.operand, otherPath); rc != 0) return rc;
  if (c.inv.base) {
    if (const int rc = SystemPath(c, *c.inv.base, basePath); rc != 0) return rc;
  }
  TPassList list;
  if (const int rc = Open(c, list); rc != 0) return rc;
  if (const int rc = RefuseUnproven(c, list.Header()); rc != 0) return rc;
  TPassList other;
  if (const int rc = OpenDocument(c, c.inv.operand, otherPath, other); rc != 0) return rc;
  if (const int rc = RefuseUnprovenSource(c, c.inv.operand, other.Header()); rc != 0) return rc;
  const std::string otherName = WithBackslashes(otherPath);
  MergeSummary summary;
  if (c.inv.base) {
    TPassList base;
    if (const int rc = OpenBase(c, basePath, list.MasterPassword, base); rc != 0) return rc;
    if (const int rc = RefuseUnprovenSource(c, *c.inv.base, base.Header()); rc != 0) return rc;
    summary = MergeChanges(base, list, other, otherName);
  } else {
    summary = MergeCopy(list, other, otherName);
  }
  // Nothing new leaves the file as it was, so a sync service has nothing to send.
  if (summary.ChangedOurs()) {
    if (const int rc = Save(c, list); rc != 0) return rc;
  }
  c.err += "kvl: " + c.inv.file + ": " + DescribeMerge(summary) + "\n";
  return 0;
}

}  // namespace kvl::cli
