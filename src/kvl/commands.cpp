#include "kvl/commands.h"

#include <algorithm>
#include <array>
#include <tuple>

#include "core/burn.h"
#include "core/dates.h"
#include "core/document_format.h"
#include "core/pass_list.h"
#include "core/services.h"
#include "kvl/arguments.h"
#include "kvl/encoding.h"
#include "kvl/exchange.h"
#include "kvl/generate.h"
#include "kvl/header_info.h"
#include "kvl/json.h"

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

struct Context {
  const Invocation& inv;
  Host& host;
  std::istream& in;
  std::string& out;
  std::string& err;
  std::string path;  // inv.file as the system names it

  int Fail(int code, const std::string& message) {
    err += "kvl: " + message + "\n";
    return code;
  }
  int FailOnFile(int code, const std::string& message) {
    return Fail(code, inv.file + ": " + message);
  }
};

constexpr const char* kUncheckedNote =
    "warning: this document does not check its master password, so a wrong one gives unreadable "
    "text instead of an error";

std::string OpenMessage(int result) {
  switch (result) {
    case kOpenMissing: return "does not exist";
    case kOpenFormatError: return "is not a Korvale document, or it is damaged";
    case kOpenWrongPassword: return "wrong master password";
    case kOpenNewerVersion: return "was written by a newer version of Korvale";
    case kOpenOlderVersion: return "was written by an older version of Korvale";
    default: return "cannot be opened (result " + std::to_string(result) + ")";
  }
}

// The master password: typed at the terminal without echo, or else the first line of input.
bool ReadPassword(Context& c, std::string_view prompt, std::string& password) {
  if (c.host.StdinIsTerminal()) return c.host.ReadHiddenLine(prompt, password);
  return ReadLine(c.in, password);
}

// Reads and checks the plain header of the document; 0 or the open result.
int ReadHeader(Context& c, std::vector<std::uint8_t>& head, HeaderSummary& summary) {
  FileSystem& fs = SystemFileSystem();
  if (!fs.FileExists(c.path)) return c.FailOnFile(kOpenMissing, OpenMessage(kOpenMissing));
  if (const int rc = fs.ReadFile(c.path, kMaxHeaderSize, head); rc != 0) {
    return c.FailOnFile(kOpenFormatError, "cannot be read: " + c.host.ErrorText(rc));
  }
  if (const int rc = ReadHeaderSummary(head, summary); rc != kOpenOk) {
    return c.FailOnFile(rc, OpenMessage(rc));
  }
  return 0;
}

int CheckHeader(Context& c) {
  std::vector<std::uint8_t> head;
  HeaderSummary summary;
  return ReadHeader(c, head, summary);
}

int Info(Context& c) {
  std::vector<std::uint8_t> head;
  HeaderSummary summary;
  if (const int rc = ReadHeader(c, head, summary); rc != 0) return rc;
  std::string& out = c.out;
  out += "user: ";
  AppendJsonString(out, BytesToUtf8(DecodeUserName(head)));
  out += "\nhint: ";
  AppendJsonString(out, BytesToUtf8(DecodePassHint(head)));
  if (summary.format == DocumentFormat::kStrong) {
    // The check flag and the items are sealed: without the password only the costs show.
    out += "\nformat: strong\nkdf: argon2id\npasses: " + std::to_string(summary.costs.passes) +
           "\nmemory_kib: " + std::to_string(summary.costs.memoryKiB) +
           "\nlanes: " + std::to_string(summary.costs.lanes) + "\ncipher: aes-256-gcm\n";
    return 0;
  }
  out += "\nformat: classic\nneed_check: ";
  out += summary.needCheck ? "true" : "false";
  out += "\nitems: " + std::to_string(summary.itemCount) + "\n";
  return 0;
}

// Opens the document with the password from the terminal or input; 0 or the open result.
int Open(Context& c, TPassList& list) {
  // A file that cannot be a document is reported before anyone types a password for it.
  if (const int rc = CheckHeader(c); rc != 0) return rc;
  std::string password;
  const bool read = ReadPassword(c, "Master password for " + c.inv.file + ": ", password);
  list.MasterPassword = password;
  Burn(password);
  // As good as an empty password: no document opens with it.
  if (!read) return c.FailOnFile(kOpenWrongPassword, "no master password given");
  const int rc = list.OpenFile(c.path);
  if (rc != kOpenOk) return c.FailOnFile(rc, OpenMessage(rc));
  // Without check words any password opens the document; a mistyped one gives unreadable texts
  // with no error, which a script would otherwise take for the document's content.
  if (!list.NeedCheck) c.err += "kvl: " + c.inv.file + ": " + kUncheckedNote + "\n";
  return 0;
}

int List(Context& c) {
  TPassList list;
  if (const int rc = Open(c, list); rc != 0) return rc;
  std::size_t bound = 0;
  for (int i = 1; i <= list.ItemCount(); ++i) bound += 3 * list.GetItem(i)->Title.size() + 1;
  c.out.reserve(bound);
  for (int i = 1; i <= list.ItemCount(); ++i) {
    for (char ch : list.GetItem(i)->Title) {
      AppendUtf8(c.out, CodePointOfByte(static_cast<std::uint8_t>(ch)));
    }
    c.out.push_back('\n');
  }
  return 0;
}

int Export(Context& c) {
  TPassList list;
  if (const int rc = Open(c, list); rc != 0) return rc;
  if (c.inv.format == Format::kCsv) {
    WriteCsvExport(list, c.out);
  } else {
    WriteJsonExport(list, c.out);
  }
  return 0;
}

// The new document's master password; asked twice when typed, since no one can check it later.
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

// The file in memory, written back by the same safe save: a new file beside it, moved over it
// once whole.
int SaveDocument(Context& c, const TPassList& list) {
  if (const int rc = list.SaveFile(c.path); rc != 0) {
    return c.FailOnFile(kExitIo, "cannot be saved: " + c.host.ErrorText(rc) + " (error " +
                                     std::to_string(rc) + ")");
  }
  return 0;
}

int Convert(Context& c) {
  TPassList list;
  if (const int rc = Open(c, list); rc != 0) return rc;
  const DocumentFormat to =
      *c.inv.convertTo == "strong" ? DocumentFormat::kStrong : DocumentFormat::kClassic;
  // A strong document converted to strong again gets today's default costs and a fresh salt.
  list.Format = to;
  list.StrongCosts = kDefaultStrongCosts;
  return SaveDocument(c, list);
}

int Import(Context& c) {
  TPassList list;
  list.NeedCheck = c.inv.needCheck;
  list.Format = c.inv.strong ? DocumentFormat::kStrong : DocumentFormat::kClassic;
  for (auto [option, given, target] : {std::tuple{"--user", &c.inv.user, &list.UserName},
                                       std::tuple{"--hint", &c.inv.hint, &list.PassHint}}) {
    if (!*given) continue;
    const std::string problem = ToDocumentText(**given, *target);
    if (!problem.empty()) return c.Fail(kExitData, std::string(option) + " " + problem);
  }
  if (list.UserName.empty()) return c.Fail(kExitData, "--user must not be empty");
  // Asked before the password is typed, so that no one types it for nothing.
  if (!c.inv.force && SystemFileSystem().FileExists(c.path)) {
    return c.FailOnFile(kExitIo, "already exists (add --force to replace it)");
  }

  std::string password;
  const int passwordRc = ReadNewPassword(c, password);
  list.MasterPassword = password;
  Burn(password);
  if (passwordRc != 0) return passwordRc;

  std::string text;
  const bool read = ReadRest(c.in, text);
  std::vector<TPassItem> items;
  std::string error;
  const bool parsed =
      read && (c.inv.format == Format::kCsv ? ReadCsvItems(text, Today(), items, error)
                                            : ReadJsonItems(text, Today(), items, error));
  Burn(text);
  if (!read) return c.Fail(kExitIo, "cannot read standard input");
  if (!parsed) return c.Fail(kExitData, error);
  list.AddItems(std::move(items));
  return SaveDocument(c, list);
}

}  // namespace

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
  Context c{inv, host, in, out, err, {}};
  if (!host.NativePath(inv.file, c.path)) {
    return c.FailOnFile(kExitUsage, "this file name cannot be expressed in the system's code page");
  }
  int rc = 0;
  switch (inv.command) {
    case Command::kInfo: rc = Info(c); break;
    case Command::kList: rc = List(c); break;
    case Command::kExport: rc = Export(c); break;
    case Command::kImport: rc = Import(c); break;
    case Command::kConvert: rc = Convert(c); break;
    case Command::kGenerate:
    case Command::kNone: break;
  }
  if (rc != 0) {
    Burn(out);  // nothing but whole output
  }
  return rc;
}

}  // namespace kvl::cli
