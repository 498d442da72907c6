#include "kvl/commands.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <tuple>

#include "core/burn.h"
#include "core/code_page.h"
#include "core/cost_fit.h"
#include "core/dates.h"
#include "core/document_format.h"
#include "core/pass_list.h"
#include "core/services.h"
#include "kvl/arguments.h"
#include "kvl/backup_copies.h"
#include "kvl/command_context.h"
#include "kvl/exchange.h"
#include "kvl/generate.h"
#include "kvl/header_info.h"
#include "kvl/item_table.h"
#include "kvl/json.h"
#include "kvl/output.h"
#include "kvl/peer_formats.h"
#include "kvl/strong_costs.h"

namespace kvl::cli {
namespace {

// Grows a secret text to hold extra more bytes, wiping the buffer it leaves.
void MakeRoom(std::string& text, std::size_t extra) {
  if (text.capacity() - text.size() >= extra) return;
  std::string bigger;
  bigger.reserve(std::max(2 * text.capacity(), text.size() + extra));
  bigger.assign(text);
  Burn(text);
  text.swap(bigger);
}

constexpr const char* kUncheckedNote =
    "warning: this document does not check its master password, so a wrong one gives unreadable "
    "text instead of an error";

// A command that changes a document refuses one without check words unless --force is given,
// and says why in its one line: a warning before it would only say the same twice.
bool RefusesUnchecked(const Invocation& inv) {
  switch (inv.command) {
    case Command::kAdd:
    case Command::kEdit:
    case Command::kRemove:
    case Command::kPasswd:
    case Command::kMerge:
    case Command::kConvert: return !inv.force;
    default: return false;
  }
}

// Reads and checks the plain header of the document name (as given) at path; 0 or the open
// result.
int ReadHeader(Context& c, const std::string& name, const std::string& path,
               std::vector<std::uint8_t>& head, HeaderSummary& summary) {
  FileSystem& fs = c.host.Files();
  auto fail = [&](int code, const std::string& message) {
    return c.Fail(code, name + ": " + message);
  };
  if (!fs.FileExists(path)) {
    // Something that is there but is no plain file is, in practice, a folder.
    FileInfo info;
    if (fs.Stat(path, info) == 0) return fail(kOpenFormatError, "is a folder, not a document");
    return fail(kOpenMissing, OpenMessage(kOpenMissing));
  }
  if (const int rc = fs.ReadFile(path, kMaxHeaderSize, head); rc != 0) {
    return fail(kOpenFormatError, "cannot be read: " + c.host.ErrorText(rc));
  }
  if (const int rc = ReadHeaderSummary(head, summary); rc != kOpenOk) {
    return fail(rc, OpenMessage(rc));
  }
  return 0;
}

// A classic document's items are readable without the password as far as their lengths go: a
// file cut short is damaged, and said so before anyone types a password for it. 0 or
// kOpenFormatError with the message written.
int CheckRecords(Context& c, const std::string& name, const std::string& path,
                 const HeaderSummary& summary) {
  if (summary.format != DocumentFormat::kClassic) return 0;
  std::vector<std::uint8_t> whole;
  // The records are measured against the header of the same read: another writer may have
  // replaced the file (with more items, say) since the header was read.
  HeaderSummary now;
  if (c.host.Files().ReadFile(path, SIZE_MAX, whole) != 0 ||
      ReadHeaderSummary(whole, now) != kOpenOk || !ItemRecordsFit(whole, now)) {
    return c.Fail(kOpenFormatError, name + ": " + OpenMessage(kOpenFormatError));
  }
  return 0;
}

// A classic document whose newest copy under --backup is strong was strong when that copy was
// written: someone who can write the file (a shared or synced folder) may have put a classic one
// in its place, with the same user name and no check, which opens with any password and whose
// next save and backups would all be classic. So it is saved classic only with --accept-classic
// (--force cannot be the yes: such a document needs it anyway); where nothing is saved classic
// (info, convert --to strong) it is a warning. 0, or kExitData with the message written.
int CheckDowngrade(Context& c, const HeaderSummary& summary) {
  std::string folder;
  if (!c.inv.backup || summary.format != DocumentFormat::kClassic ||
      !c.host.NativePath(*c.inv.backup, folder)) {
    return 0;
  }
  const std::vector<BackupCopy> copies = FindBackupCopies(c.host.Files(), folder, c.path);
  if (copies.empty() || copies.back().format != DocumentFormat::kStrong) return 0;
  const std::string what = "was strong (its backup " + copies.back().path +
                           " is) and has been replaced by a classic one, which anyone who can "
                           "write the file could have put there";
  const bool savesClassic = c.inv.command != Command::kInfo &&
                            !(c.inv.command == Command::kConvert && *c.inv.convertTo == "strong");
  if (savesClassic && !c.inv.acceptClassic) {
    return c.FailOnFile(kExitData, what + "; add --accept-classic to save it classic all the same");
  }
  c.err += "kvl: " + c.inv.file + ": warning: " + what + "\n";
  return 0;
}

int Info(Context& c) {
  std::vector<std::uint8_t> head;
  HeaderSummary summary;
  if (const int rc = ReadHeader(c, c.inv.file, c.path, head, summary); rc != 0) return rc;
  // A damaged file is only that: whether it replaced a strong one matters once it reads.
  if (const int rc = CheckRecords(c, c.inv.file, c.path, summary); rc != 0) return rc;
  if (const int rc = CheckDowngrade(c, summary); rc != 0) return rc;
  std::string& out = c.out;
  out += "user: ";
  AppendJsonString(out, DecodeUserName(head));
  out += "\nhint: ";
  AppendJsonString(out, DecodePassHint(head));
  if (summary.format == DocumentFormat::kStrong) {
    // The check flag and the items are sealed: without the password only the costs show.
    const crypto::Argon2Costs& costs = summary.costs;
    out += "\nformat: strong\nkdf: argon2id\npasses: " + std::to_string(costs.passes) +
           "\nmemory_kib: " + std::to_string(costs.memoryKiB) +
           "\nlanes: " + std::to_string(costs.lanes) + "\n";
    // What every open and save of it takes here; the password does not change it.
    const std::optional<std::int64_t> ms = DerivationMs(c.host, costs);
    out += "derivation_ms: " + (ms ? std::to_string(*ms) : "not measured, too little memory") +
           "\ncipher: aes-256-gcm\n";
    const std::uint64_t percent = PercentOfDefaultWork(costs);
    if (percent < 100) {
      out += "weak_costs: memory x passes is " + std::to_string(percent) + "% of the defaults'" +
             (StrongCostsWeak(costs) ? "; the next change re-keys it with costs fitted here\n"
                                     : "; 'kvl convert --to strong' fits them to this machine\n");
    }
    return 0;
  }
  out += "\nformat: classic\nneed_check: ";
  out += summary.needCheck ? "true" : "false";
  out += "\nitems: " + std::to_string(summary.itemCount) + "\n";
  return 0;
}

int List(Context& c) {
  ItemTable items;
  DocumentHeader header;
  if (const int rc = OpenItems(c, items, header); rc != 0) return rc;
  OutputPieces out(c.host, c.out);
  WriteTitles(items, out);
  return out.Finish() ? 0 : c.Fail(kExitIo, CannotWriteOutput(c.host));
}

int Export(Context& c) {
  ItemTable items;
  DocumentHeader header;
  if (const int rc = OpenItems(c, items, header); rc != 0) return rc;
  OutputPieces out(c.host, c.out);
  if (c.inv.format == Format::kCsv) {
    WriteCsvExport(header, items, out);
  } else {
    WriteJsonExport(header, items, out);
  }
  return out.Finish() ? 0 : c.Fail(kExitIo, CannotWriteOutput(c.host));
}

// The items of the import's input, in the format --format or --from names, else the one its
// start shows.
bool ReadItems(Context& c, std::string_view text, std::vector<TPassItem>& items,
               std::vector<std::string>& notes, std::string& error) {
  Source source = Source::kKvlJson;
  // Nothing but blank space, after a byte order mark if any, is a document without items,
  // whatever the format.
  const std::string_view body = text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    items.clear();
    return true;
  }
  if (c.inv.format) {
    source = *c.inv.format == Format::kCsv ? Source::kKvlCsv : Source::kKvlJson;
  } else if (c.inv.from) {
    PeerSourceByName(*c.inv.from, source);
  } else if (!DetectSource(text, source)) {
    error =
        "the input is neither kvl's JSON or CSV nor an export kvl knows by its header row "
        "(name it with --from: " +
        PeerSourceNames() + ")";
    return false;
  }
  if ((c.inv.lossy || c.inv.backslashEscapes) &&
      (source == Source::kKvlJson || source == Source::kKvlCsv)) {
    error = c.inv.lossy ? kLossyOwnFormat : kEscapesOwnFormat;
    return false;
  }
  switch (source) {
    case Source::kKvlJson: return ReadJsonItems(text, Today(), items, error);
    case Source::kKvlCsv: return ReadCsvItems(text, Today(), items, error);
    default:
      return ReadPeerItems(source, text,
                           {Today(), c.inv.lossy, c.inv.classic, c.inv.backslashEscapes}, items,
                           notes, error);
  }
}

int Import(Context& c) {
  TPassList list;
  list.NeedCheck = c.inv.needCheck;
  // Strong unless asked: a classic document's two check words let one core test about 1.3e8
  // master passwords a second.
  list.Format = c.inv.classic ? DocumentFormat::kClassic : DocumentFormat::kStrong;
  // Fitting measures the machine: only for a strong document.
  if (list.Format == DocumentFormat::kStrong) list.StrongCosts = NewStrongCosts(c.host);
  for (auto [option, given, target] : {std::tuple{"--user", &c.inv.user, &list.UserName},
                                       std::tuple{"--hint", &c.inv.hint, &list.PassHint}}) {
    if (!*given) continue;
    const std::string problem = ToDocumentText(**given, *target);
    if (!problem.empty()) return c.Fail(kExitData, std::string(option) + " " + problem);
  }
  if (list.UserName.empty()) return c.Fail(kExitData, "--user must not be empty");
  // Asked before the password is typed, so that no one types it for nothing.
  if (!c.inv.force && c.host.Files().FileExists(c.path)) {
    return c.FailOnFile(kExitIo, "already exists (add --force to replace it)");
  }

  std::string password;
  const int passwordRc = ReadNewPassword(c, password);
  list.MasterPassword = password;
  Burn(password);
  if (passwordRc != 0) return passwordRc;

  std::string text;
  if (!ReadRest(c.in, text)) {
    Burn(text);
    return c.Fail(kExitIo, "cannot read standard input");
  }
  std::vector<TPassItem> items;
  std::vector<std::string> notes;
  std::string error;
  const bool parsed = ReadItems(c, text, items, notes, error);
  Burn(text);
  if (!parsed) return c.Fail(kExitData, error);
  for (const std::string& note : notes) c.err += "kvl: " + note + "\n";
  list.AddItems(std::move(items));

  // The file looked at above may have come or gone since: --force replaces whatever is there,
  // and without it a file that came is left alone.
  const DocumentHeader header = list.Header();
  std::optional<TPassList> merged;
  return SaveOverFile(c, {header, list.MasterPassword, TPassList::Items(list)},
                      c.inv.force ? WhenChanged::kReplace : WhenChanged::kRefuse, merged);
}

}  // namespace

std::string OpenMessage(int result) {
  switch (result) {
    case kOpenMissing: return "does not exist";
    case kOpenFormatError: return "is not a Korvale document, or it is damaged";
    case kOpenWrongPassword: return "wrong master password";
    case kOpenNewerVersion: return "was written by a newer version of Korvale";
    case kOpenOlderVersion: return "was written by an older version of Korvale";
    case kOpenOutOfMemory: return "not enough memory to open it";
    default: return "cannot be opened (result " + std::to_string(result) + ")";
  }
}

bool ReadPassword(Context& c, std::string_view prompt, std::string& password) {
  if (c.host.StdinIsTerminal()) return c.host.ReadHiddenLine(prompt, password);
  SecretText line;
  if (!ReadLine(c.in, line.text)) return false;
  password = PasswordAsUtf8(line.text);
  return true;
}

std::string PasswordAsUtf8(std::string_view typed) {
  if (IsValidUtf8(typed)) return std::string(typed);
  return BytesToUtf8(typed);
}

// The steps every open takes: the file's header checked, so that a file that cannot be a
// document is reported before anyone types a password for it; the password; then read with it,
// which gives the open result and the document's header. 0 or the open result, with the message
// written.
int OpenWith(Context& c, const std::string& name, const std::string& path,
             const std::function<int(std::string_view, DocumentHeader&)>& read,
             DocumentHeader& header, bool commandFile) {
  {
    std::vector<std::uint8_t> head;
    HeaderSummary summary;
    if (const int rc = ReadHeader(c, name, path, head, summary); rc != 0) return rc;
    if (const int rc = CheckRecords(c, name, path, summary); rc != 0) return rc;
    if (commandFile) {
      if (const int rc = CheckDowngrade(c, summary); rc != 0) return rc;
    }
  }
  std::string password;
  // As good as an empty password: no document opens with it.
  if (!ReadPassword(c, "Master password for " + name + ": ", password)) {
    Burn(password);
    return c.Fail(kOpenWrongPassword, name + ": no master password given");
  }
  const int rc = read(password, header);
  Burn(password);
  if (rc != kOpenOk) return c.Fail(rc, name + ": " + OpenMessage(rc));
  // Without check words any password opens the document; a mistyped one gives unreadable texts
  // with no error, which a script would otherwise take for the document's content.
  if (!header.NeedCheck && header.Format == DocumentFormat::kClassic && !RefusesUnchecked(c.inv)) {
    if (c.warnings.empty()) c.warningsAt = c.err.size();
    c.warnings += "kvl: " + name + ": " + kUncheckedNote + "\n";
  }
  return 0;
}

int OpenDocument(Context& c, const std::string& name, const std::string& path, TPassList& list) {
  DocumentHeader header;
  return OpenWith(
      c, name, path,
      [&](std::string_view password, DocumentHeader& read) {
        list.MasterPassword = password;
        const int rc = list.OpenFile(path, c.host.Files());
        read.NeedCheck = list.NeedCheck;
        read.Format = list.Format;
        return rc;
      },
      header, false);
}

// Reads the command's file whole as the document the command read, with the password typed for
// it; kOpenOk or kOpenFormatError.
int ReadCommandFile(Context& c, std::string_view password) {
  AssignSecret(c.read.password, password);
  // A file that exists but cannot be read is no readable document.
  c.read.read = c.host.Files().ReadWhole(c.path, c.read.bytes, c.read.info) == 0;
  return c.read.read ? kOpenOk : kOpenFormatError;
}

int Open(Context& c, TPassList& list) {
  DocumentHeader header;
  return OpenWith(
      c, c.inv.file, c.path,
      [&](std::string_view password, DocumentHeader& read) {
        list.MasterPassword = password;
        int rc = ReadCommandFile(c, password);
        if (rc == kOpenOk) rc = DecodeDocument(c.read.bytes, list);
        read.NeedCheck = list.NeedCheck;
        read.Format = list.Format;
        return rc;
      },
      header, true);
}

int OpenItems(Context& c, ItemTable& items, DocumentHeader& header, std::string* password,
              ItemTable::Order order) {
  const int rc = OpenWith(
      c, c.inv.file, c.path,
      [&](std::string_view typed, DocumentHeader& read) {
        if (password != nullptr) *password = typed;
        const int readRc = ReadCommandFile(c, typed);
        return readRc != kOpenOk ? readRc : DecodeDocumentItems(c.read.bytes, typed, read, items);
      },
      header, true);
  if (rc == 0) items.Sort(order);
  return rc;
}

int ReadNewPassword(Context& c, std::string& password) {
  if (!ReadPassword(c, "New master password for " + c.inv.file + ": ", password)) {
    return c.Fail(kExitData, "no master password given");
  }
  if (c.host.StdinIsTerminal()) {
    std::string again;
    const bool read = c.host.ReadHiddenLine("Repeat the master password: ", again);
    const bool same = read && again == password;
    Burn(again);
    if (!same) return c.Fail(kExitData, "the two master passwords differ");
  }
  if (password.size() < kMinNewPassword) {
    return c.Fail(kExitData, "the master password must have at least " +
                                 std::to_string(kMinNewPassword) + " bytes");
  }
  if (password.size() > kShortTextMax) {
    return c.Fail(kExitData, "the master password must have at most " +
                                 std::to_string(kShortTextMax) + " bytes");
  }
  return 0;
}

int DocumentText(Context& c, std::string_view what, std::string_view utf8, std::string& out) {
  const std::string problem = ToDocumentText(utf8, out);
  if (problem.empty()) return 0;
  return c.Fail(kExitData, std::string(what) + " " + problem);
}

std::string QuotedText(std::string_view text) {
  std::string out;
  AppendJsonString(out, text);
  return out;
}

crypto::Argon2Costs Host::FittedStrongCosts() {
  return MachineStrongCosts();
}

std::int64_t Host::SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string CannotWriteOutput(Host& host) {
  const int code = host.OutputError();
  const std::string text = "cannot write to standard output";
  return code == 0 ? text : text + ": " + host.ErrorText(code);
}

bool ReadLine(std::istream& in, std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    const int next = in.get();
    if (next == std::char_traits<char>::eof()) break;
    any = true;
    if (next == '\n') break;
    MakeRoom(line, 1);
    line.push_back(static_cast<char>(next));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any;
}

bool ReadRest(std::istream& in, std::string& text) {
  std::array<char, 4096> chunk{};
  while (in) {
    in.read(chunk.data(), chunk.size());
    const auto got = static_cast<std::size_t>(in.gcount());
    MakeRoom(text, got);
    text.append(chunk.data(), got);
  }
  BurnBytes(chunk.data(), chunk.size());
  return in.eof() && !in.bad();
}

int Run(const std::vector<std::string>& args, Host& host, std::istream& in, std::string& out,
        std::string& err) {
  // generate reads no document: its options are its own.
  if (!args.empty() && args[0] == "generate") {
    return RunGenerate({args.begin() + 1, args.end()}, SystemRandom(), out, err);
  }
  Invocation inv;
  std::string error;
  if (!ParseArguments(args, inv, error)) {
    err += "kvl: " + error + "\n";
    return kExitUsage;
  }
  if (inv.help) {
    out = HelpText(inv.command);
    return 0;
  }
  Context c{inv, host, in, out, err, {}, {}, {}, 0};
  if (!host.NativePath(inv.file, c.path)) {
    return c.FailOnFile(kExitUsage, "this file name cannot be expressed in the system's code page");
  }
  int rc = 0;
  switch (inv.command) {
    case Command::kInfo: rc = Info(c); break;
    case Command::kList: rc = List(c); break;
    case Command::kExport: rc = Export(c); break;
    case Command::kImport: rc = Import(c); break;
    case Command::kShow: rc = Show(c); break;
    case Command::kSearch: rc = Search(c); break;
    case Command::kAdd: rc = Add(c); break;
    case Command::kEdit: rc = Edit(c); break;
    case Command::kRemove: rc = Remove(c); break;
    case Command::kPasswd: rc = Passwd(c); break;
    case Command::kMerge: rc = Merge(c); break;
    case Command::kCheck: rc = Check(c); break;
    case Command::kEstimate: rc = Estimate(c); break;
    case Command::kConvert: rc = Convert(c); break;
    case Command::kGenerate:
    case Command::kNone: break;
  }
  if (rc != 0) {
    Burn(out);  // nothing but whole output
  } else {
    err.insert(std::min(c.warningsAt, err.size()), c.warnings);
  }
  return rc;
}

}  // namespace kvl::cli
