/*
 * Turns the kvl command line into an Invocation and supplies each command's help text. One table
 * of CommandRule entries drives the parsing: FindCommand maps the first argument to a Command, and
 * FindRule returns the entry whose operand name, value options and flags decide which later
 * arguments ParseArguments accepts. ParseArguments settles help requests first, then walks the
 * arguments once, filling the Invocation's flags and texts through FlagOf and TextOf. It then
 * counts operands and checks the combinations of options that the table alone cannot express.
 * HelpText does not depend on parsing and returns fixed text per Command, falling back to the
 * general usage.
 */
#include "kvl/arguments.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "kvl/generate.h"
#include "kvl/peer_formats.h"

namespace kvl::cli {
namespace {

// What a command accepts: its operands after the file, its options with a value and its flags.
struct CommandRule {
  // The word typed as the first argument; FindCommand compares it exactly, so case matters and no
  // abbreviation is accepted.
  std::string_view name;
  // The value stored into Invocation::command; FindRule returns the first entry holding it.
  Command command;
  std::string_view operand;  // the name of the operand after the file, or empty for none
  // Options that take a value, written either as --name=value or as the next argument (see
  // OptionValue); each must be one that ParseArguments handles by name or one that TextOf maps,
  // since TextOf sends any other name to the backup field.
  std::vector<std::string_view> valueOptions;
  // Options without a value; each must be a name FlagOf tests, since FlagOf sends any name it does
  // not list to passwordFromStdin.
  std::vector<std::string_view> flags;
  // With takesFile false the command wants no operand at all, so operand is not consulted for it.
  bool takesFile = true;  // estimate rates a password of its own, without a document
};

// Built once, on the first call, as a function-local static and returned by reference. The 'help'
// error lists the commands in the entries' order. Entries without a final bool keep takesFile
// true, so estimate is the only command run without a file.
const std::vector<CommandRule>& Commands() {
  static const std::vector<CommandRule> commands = {
      {"info", Command::kInfo, "", {"--backup"}, {}},
      {"list", Command::kList, "", {}, {}},
      {"show", Command::kShow, "TITLE", {"--index"}, {"--show-password"}},
      {"search", Command::kSearch, "TEXT", {}, {}},
      {"export", Command::kExport, "", {"--format"}, {}},
      {"check", Command::kCheck, "", {"--format"}, {}},
      {"estimate", Command::kEstimate, "", {"--format"}, {}, false},
      {"import",
       Command::kImport,
       "",
       {"--format", "--from", "--escapes", "--user", "--hint"},
       {"--need-check", "--force", "--lossy", "--strong", "--classic"}},
      {"add",
       Command::kAdd,
       "TITLE",
       {"--user", "--comment", "--backup"},
       {"--generate", "--accept-classic", "--force"}},
      {"edit",
       Command::kEdit,
       "TITLE",
       {"--title", "--user", "--comment", "--backup", "--index"},
       {"--password-from-stdin", "--accept-classic", "--force"}},
      {"rm", Command::kRemove, "TITLE", {"--backup", "--index"}, {"--accept-classic", "--force"}},
      {"passwd",
       Command::kPasswd,
       "",
       {"--hint", "--backup"},
       {"--need-check", "--accept-classic", "--force"}},
      {"merge", Command::kMerge, "OTHER", {"--base", "--backup"}, {"--accept-classic", "--force"}},
      {"convert", Command::kConvert, "", {"--to", "--backup"}, {"--accept-classic", "--force"}},
      {"generate", Command::kGenerate, "", {}, {}},
  };
  return commands;
}

// Linear search by Command that returns nullptr when no entry has it. ParseArguments calls it only
// with a command FindCommand has just set from this same table, so the pointer it dereferences is
// never null.
const CommandRule* FindRule(Command command) {
  for (const CommandRule& c : Commands()) {
    if (c.command == command) return &c;
  }
  return nullptr;
}

// Sets command only when an entry's name equals name exactly; on false, command is left as it was.
bool FindCommand(std::string_view name, Command& command) {
  for (const CommandRule& c : Commands()) {
    if (c.name == name) {
      command = c.command;
      return true;
    }
  }
  return false;
}

// Both spellings count as the first argument and anywhere before a lone '--'.
bool IsHelp(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

bool Contains(const std::vector<std::string_view>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// json, and csv for export and import or text for check and estimate.
bool ParseFormat(Command command, const std::string& value, std::optional<Format>& format,
                 std::string& error) {
  // check and estimate print reports, so their second format is text; export and import carry
  // items, so theirs is csv, and json is accepted by all of them. For example, 'kvl export f
  // --format text' fails with "unknown format 'text' (json or csv)".
  const bool check = command == Command::kCheck || command == Command::kEstimate;
  if (value == "json") {
    format = Format::kJson;
  } else if (value == (check ? "text" : "csv")) {
    format = check ? Format::kText : Format::kCsv;
  } else {
    error = "unknown format '" + value + (check ? "' (text or json)" : "' (json or csv)");
    return false;
  }
  return true;
}

// A position from 1 among the items of equal titles.
bool ParseIndex(const std::string& value, std::optional<int>& index, std::string& error) {
  int parsed = 0;
  // from_chars must consume the whole value and yield at least 1: '3' gives 3, while '0', '3x',
  // '+3', ' 3' and numbers beyond int's range all fail, the last through a result_out_of_range
  // error code.
  const auto [end, rc] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (rc != std::errc() || end != value.data() + value.size() || parsed < 1) {
    error = "option '--index' takes a number from 1, not '" + value + "'";
    return false;
  }
  index = parsed;
  return true;
}

// Returns the Invocation field that a flag sets. The last line takes every name not tested above,
// which with the current table is only --password-from-stdin; a flag added to the table without a
// test here would set that field.
bool* FlagOf(Invocation& inv, std::string_view name) {
  if (name == "--need-check") return &inv.needCheck;
  if (name == "--lossy") return &inv.lossy;
  if (name == "--force") return &inv.force;
  if (name == "--show-password") return &inv.showPassword;
  if (name == "--generate") return &inv.generate;
  if (name == "--strong") return &inv.strong;
  if (name == "--classic") return &inv.classic;
  if (name == "--accept-classic") return &inv.acceptClassic;
  return &inv.passwordFromStdin;
}

// Returns the text field for a value option other than --index, --format and --escapes, which
// ParseArguments handles before it gets here. Any name not listed lands in inv.backup, which with
// the current table happens only for --backup.
std::optional<std::string>& TextOf(Invocation& inv, std::string_view name) {
  if (name == "--from") return inv.from;
  if (name == "--user") return inv.user;
  if (name == "--hint") return inv.hint;
  if (name == "--comment") return inv.comment;
  if (name == "--title") return inv.title;
  if (name == "--to") return inv.convertTo;
  if (name == "--base") return inv.base;
  return inv.backup;
}

}  // namespace

// With an '=' in the argument, the value is the text after the first one, so '--user=' yields an
// empty value and '--hint=a=b' yields 'a=b'. Otherwise the value is the following argument, taken
// whatever it looks like ('--user --force' sets the user to '--force'), and next is advanced so
// the caller's loop skips it. On the last argument without '=', error is set and nullopt is
// returned.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& next,
                                       const std::string& name, std::string& error) {
  const std::string& arg = args[next];
  const std::size_t equals = arg.find('=');
  if (equals != std::string::npos) return arg.substr(equals + 1);
  if (next + 1 < args.size()) return args[++next];
  error = "option '" + name + "' needs a value";
  return std::nullopt;
}

// Fills inv from args, where args[0] is the command word, and returns false with a message in
// error at the first problem found. inv is reset first, so no field of an earlier call survives
// into this one, even on failure.
bool ParseArguments(const std::vector<std::string>& args, Invocation& inv, std::string& error) {
  inv = Invocation();
  if (args.empty()) {
    error = "no command given (try 'kvl --help')";
    return false;
  }
  // A help flag as the very first argument asks for the general help, with inv.command left at its
  // default.
  if (IsHelp(args[0])) {
    inv.help = true;
    return true;
  }
  // 'help' alone, or with one known command name, succeeds; FindCommand then stores the named
  // command so that the caller can show that command's help.
  if (args[0] == "help") {
    inv.help = true;
    if (args.size() > 2 || (args.size() == 2 && !FindCommand(args[1], inv.command))) {
      // The list comes from the command table, so it names every command there is.
      error = "'help' takes one command name:";
      const std::vector<CommandRule>& commands = Commands();
      // For three names a, b and c the loop would build ' a, b or c': a space before the first
      // name, ' or ' before the last and commas between the others.
      for (std::size_t i = 0; i < commands.size(); ++i) {
        error += i == 0 ? " " : i + 1 == commands.size() ? " or " : ", ";
        error += commands[i].name;
      }
      return false;
    }
    // 'help' with no name returns here with only inv.help set.
    return true;
  }
  if (!FindCommand(args[0], inv.command)) {
    error = "unknown command '" + args[0] + "' (try 'kvl --help')";
    return false;
  }
  // A help flag anywhere before a lone '--' wins over every other check, so 'kvl add --bogus -h'
  // shows add's help rather than an unknown-option error; after '--' the same words are plain
  // operands.
  const auto end = std::find(args.begin() + 1, args.end(), std::string("--"));
  if (std::any_of(args.begin() + 1, end, [](const std::string& a) { return IsHelp(a); })) {
    inv.help = true;
    return true;
  }

  const CommandRule& rule = *FindRule(inv.command);
  const std::string command(rule.name);
  bool optionsEnded = false;
  std::vector<std::string> operands;
  std::vector<std::string> given;
  // A single pass over the arguments; next is also advanced inside OptionValue when a value comes
  // from the following argument.
  for (std::size_t next = 1; next < args.size(); ++next) {
    const std::string& arg = args[next];
    // Everything after '--' is an operand, as is any argument of one character (so a lone '-') and
    // any argument not starting with '-'. Operands are kept in the order given and may be mixed
    // freely with options.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    // The name is the part before '='; with no '=', substr takes the whole argument.
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool isFlag = Contains(rule.flags, name);
    // add also accepts the generator's own options, as IsItemGeneratorOption decides; no other
    // command does.
    const bool generatorOption = inv.command == Command::kAdd && IsItemGeneratorOption(name);
    if (!isFlag && !generatorOption && !Contains(rule.valueOptions, name)) {
      error =
          "unknown option '" + name + "' for '" + command + "' (try 'kvl " + command + " --help')";
      return false;
    }
    // Repeats are refused by name, whether written with '=' or as two arguments, and this holds
    // for generator options too.
    if (std::find(given.begin(), given.end(), name) != given.end()) {
      error = "option '" + name + "' given twice";
      return false;
    }
    given.push_back(name);
    if (isFlag) {
      // A value on a flag is refused, so '--force=yes' is an error rather than being read as
      // --force.
      if (equals != std::string::npos) {
        error = "option '" + name + "' takes no value";
        return false;
      }
      *FlagOf(inv, name) = true;
      continue;
    }
    std::optional<std::string> taken = OptionValue(args, next, name, error);
    // OptionValue has already written error when no value follows.
    if (!taken) return false;
    // Generator options are kept unparsed, as 'name=value' strings in the order given, whichever
    // of the two forms they were written in.
    if (generatorOption) {
      inv.generatorOptions.push_back(name + "=" + *taken);
    } else if (name == "--index") {
      if (!ParseIndex(*taken, inv.index, error)) return false;
    } else if (name == "--format") {
      if (!ParseFormat(inv.command, *taken, inv.format, error)) return false;
    } else if (name == "--escapes") {
      if (*taken != "backslash" && *taken != "doubled") {
        error = "unknown escapes '" + *taken + "' (backslash or doubled)";
        return false;
      }
      // Only 'backslash' sets backslashEscapes; 'doubled' is accepted and leaves it false, which
      // is the same as not giving --escapes.
      inv.backslashEscapes = *taken == "backslash";
    } else {
      TextOf(inv, name) = std::move(*taken);
    }
  }

  // The number of operands wanted is 0 for a command without a file, 1 for FILE alone and 2 for
  // FILE followed by the named operand. For example, 'kvl show a.kvl' has one operand where two
  // are wanted, which gives "'show' takes FILE TITLE (1 given)".
  const std::size_t wanted = !rule.takesFile ? 0 : rule.operand.empty() ? 1 : 2;
  if (operands.size() != wanted) {
    if (wanted == 0) {
      error = "'" + command + "' takes no file name: the password comes on standard input";
    } else if (wanted == 1) {
      error = operands.empty()
                  ? "'" + command + "' needs a file name"
                  : "'" + command + "' takes one file name, not " + std::to_string(operands.size());
    } else {
      error = "'" + command + "' takes FILE " + std::string(rule.operand) + " (" +
              std::to_string(operands.size()) + " given)";
    }
    return false;
  }
  // The first operand is always the file; the second, when wanted, fills inv.operand.
  if (wanted >= 1) inv.file = operands[0];
  if (wanted == 2) inv.operand = operands[1];
  // The checks from here on concern combinations of options. They run only after every argument
  // has been read, so the message reported does not depend on the order in which the options were
  // given.
  if (inv.command == Command::kImport && !inv.user) {
    error = "'import' needs --user NAME";
    return false;
  }
  // PeerSourceByName is called only to reject an unknown --from name early; the Source it finds is
  // not stored, and inv.from keeps the text.
  Source source = Source::kKvlJson;
  if (inv.from && !PeerSourceByName(*inv.from, source)) {
    error = "unknown source '" + *inv.from + "' for --from (" + PeerSourceNames() + ")";
    return false;
  }
  // --strong and --classic choose import's output format, and giving both is refused rather than
  // letting one of them win.
  if (inv.strong && inv.classic) {
    error = "give --strong or --classic, not both";
    return false;
  }
  // --accept-classic without --backup is refused for every command that has the flag.
  if (inv.acceptClassic && !inv.backup) {
    error = "--accept-classic applies with --backup DIR, whose copies tell a document was strong";
    return false;
  }
  if (inv.from && inv.format) {
    error = "give --from or --format, not both";
    return false;
  }
  // --lossy and --escapes concern other programs' exports, so each is refused together with kvl's
  // own --format; without either --from or --format they pass these checks.
  if (inv.lossy && inv.format) {
    error = kLossyOwnFormat;
    return false;
  }
  if (inv.backslashEscapes && inv.format) {
    error = kEscapesOwnFormat;
    return false;
  }
  // The error names the first generator option given, cut at its '=', so one stored as 'name=12'
  // is reported as 'name'.
  if (!inv.generatorOptions.empty() && !inv.generate) {
    error = "option '" + inv.generatorOptions[0].substr(0, inv.generatorOptions[0].find('=')) +
            "' needs --generate";
    return false;
  }
  // convert's --to is an ordinary value option, so both its presence and its two allowed words are
  // checked here.
  if (inv.command == Command::kConvert) {
    if (!inv.convertTo) {
      error = "'convert' needs --to strong|classic";
      return false;
    }
    if (*inv.convertTo != "strong" && *inv.convertTo != "classic") {
      error = "unknown format '" + *inv.convertTo + "' (strong or classic)";
      return false;
    }
  }
  // An edit that would change nothing is refused; --index alone does not count as a change.
  if (inv.command == Command::kEdit && !inv.title && !inv.user && !inv.comment &&
      !inv.passwordFromStdin) {
    error = "'edit' needs at least one of --title, --user, --comment, --password-from-stdin";
    return false;
  }
  return true;
}

// The options every writing command shares, as their helps list them.
constexpr const char* kBackupHelp =
    "  --backup DIR    after saving, write a backup copy as DIR/YYYY-MM-DD/NAME.kvl\n";
// These help fragments, together with kBackupHelp, are appended to the help of every command that
// writes a document, so a change to one of them shows in all those helps.
constexpr const char* kAcceptClassicHelp =
    "  --accept-classic\n"
    "                  save a classic document whose newest copy in DIR is strong:\n"
    "                  without it kvl refuses, since someone who can write the file\n"
    "                  may have put a classic one in the strong one's place\n";
constexpr const char* kForceHelp =
    "  --force         change a document that does not check its master password\n"
    "                  (a wrong one would save unreadable texts)\n";

// Returns fixed text for each Command, with generate's coming from GenerateHelpText. kNone leaves
// the switch for the general usage, which also lists the exit codes.
std::string HelpText(Command command) {
  switch (command) {
    case Command::kInfo:
      return "Usage: kvl info FILE [--backup DIR]\n"
             "\n"
             "Shows what a Korvale document tells without its master password: its format, the\n"
             "user name and the password hint; for a classic document whether the password is\n"
             "checked on opening and the number of items, for a strong one the costs of its key\n"
             "derivation (Argon2id), the milliseconds one derivation with them takes on this\n"
             "machine (every open and save takes one), its cipher, and a weak_costs line when\n"
             "the costs ask for less work than the defaults'. Texts are shown as JSON strings. A\n"
             "classic document cut short or damaged after its header is reported as damaged.\n"
             "\n"
             "  --backup DIR  warn when the document is classic but its newest backup copy\n"
             "                there (as the writing commands' --backup wrote it) is strong\n";
    case Command::kList:
      return "Usage: kvl list FILE\n"
             "\n"
             "Prints the title of every item, one per line, in title order (letters a to z as\n"
             "their capitals). The master password is read from the terminal without echo, or\n"
             "else from the first line of standard input.\n";
    case Command::kExport:
      return "Usage: kvl export FILE [--format json|csv]\n"
             "\n"
             "Prints every item of a Korvale document with its title, user, password, comment\n"
             "and date of change, as JSON (the default) or as CSV with a header row and CRLF\n"
             "line ends. Texts are UTF-8. The master password is read from the terminal without\n"
             "echo, or else from the first line of standard input.\n"
             "\n"
             "  --format json|csv  the output format\n";
    case Command::kImport:
      return "Usage: kvl import OUT.kvl --user NAME [--hint TEXT] [--need-check]\n"
             "                  [--strong | --classic]\n"
             "                  [--format json|csv | --from SOURCE [--lossy]]\n"
             "                  [--escapes backslash|doubled] [--force]\n"
             "\n"
             "Creates a Korvale document from items read on standard input: in the layout\n"
             "'kvl export' writes, or exported by another password manager. The master password\n"
             "(at least 4 bytes) is asked twice on the terminal, or else is the first line of\n"
             "standard input, and the items follow. Without --format or --from the format is\n"
             "told by the input's start: JSON, or the columns of its header row. An empty\n"
             "input makes a document without items. A title that comes again in an export is\n"
             "numbered: \"site (2)\", \"site (3)\".\n"
             "\n"
             "  --user NAME        the document's user name (required)\n"
             "  --hint TEXT        the password hint (default: none)\n"
             "  --need-check       check the master password when the document is opened\n"
             "  --strong           write the strong format, the default: each guess at the\n"
             "                     master password costs a memory-hard derivation (readable by\n"
             "                     this version and later)\n"
             "  --classic          write the classic format every version reads; its two check\n"
             "                     words let one core test about 1.3e8 master passwords a second\n"
             "  --format json|csv  kvl's own input format\n"
             "  --from SOURCE      the CSV export of keepassxc, keepass (2), bitwarden,\n"
             "                     chrome (also Edge) or firefox, or passwordsafe's text export\n"
             "  --lossy            cut texts to 255 bytes and replace characters Windows-1252\n"
             "                     cannot hold by ?, listing each change and every field a\n"
             "                     cut shortens or drops, instead of refusing (other\n"
             "                     programs' exports only)\n"
             "  --escapes backslash|doubled\n"
             "                     how the export's quoted fields escape a quote: \\\" and \\\\\n"
             "                     as KeePass 2 writes them, or \"\" as RFC 4180 has it (default:\n"
             "                     doubled; KeePass 2's export told by its fields)\n"
             "  --force            replace OUT.kvl if it exists\n";
    case Command::kGenerate: return GenerateHelpText();
    case Command::kShow:
      return "Usage: kvl show FILE TITLE [--index N] [--show-password]\n"
             "\n"
             "Shows the item with this title: its title, user, comment and date of change, and\n"
             "its password as ******** unless --show-password is given. A title that no item has\n"
             "exactly may differ in the case of the letters a to z from one item's title.\n"
             "\n"
             "  --index N  of several items with this title, the N-th (from 1) as 'list' shows\n"
             "             them; also for edit and rm\n";
    case Command::kSearch:
      return "Usage: kvl search FILE TEXT\n"
             "\n"
             "Prints the title of every item whose title, user, password or comment holds TEXT,\n"
             "with the same case, one per line in title order, as 'list' prints them.\n";
    case Command::kAdd:
      // The std::string around kBackupHelp turns each following + into string concatenation;
      // adding the two char pointers directly would not compile.
      return "Usage: kvl add FILE TITLE [--user U] [--comment C] [--generate [GENERATOR OPTIONS]]\n"
             "                 [--backup DIR [--accept-classic]] [--force]\n"
             "\n"
             "Adds an item dated today. Its password is generated with --generate (the options of\n"
             "'kvl generate' but --count, default 8 small letters), else asked twice on the\n"
             "terminal, or else the line of standard input after the master password.\n"
             "\n"
             "  --user U        the item's user name\n"
             "  --comment C     the item's comment\n" +
             std::string(kBackupHelp) + kAcceptClassicHelp + kForceHelp;
    case Command::kEdit:
      return "Usage: kvl edit FILE TITLE [--index N] [--title T] [--user U] [--comment C]\n"
             "                  [--password-from-stdin] [--backup DIR [--accept-classic]]\n"
             "                  [--force]\n"
             "\n"
             "Changes the item with this title and dates it today; of several, the N-th (from\n"
             "1) as 'list' shows them with --index N. The new password is asked twice on the\n"
             "terminal, or else is the line of standard input after the master password.\n"
             "\n"
             "  --index N       of several items with this title, the N-th\n"
             "  --title T       the item's new title\n"
             "  --user U        the item's new user name\n"
             "  --comment C     the item's new comment\n"
             "  --password-from-stdin\n"
             "                  give the item a new password\n" +
             std::string(kBackupHelp) + kAcceptClassicHelp + kForceHelp;
    case Command::kRemove:
      return "Usage: kvl rm FILE TITLE [--index N] [--backup DIR [--accept-classic]] [--force]\n"
             "\n"
             "Removes the item with this title; of several, the N-th (from 1) as 'list' shows\n"
             "them with --index N.\n"
             "\n"
             "  --index N       of several items with this title, the N-th\n" +
             std::string(kBackupHelp) + kAcceptClassicHelp + kForceHelp;
    case Command::kPasswd:
      return "Usage: kvl passwd FILE [--hint TEXT] [--need-check] [--backup DIR "
             "[--accept-classic]]\n"
             "                   [--force]\n"
             "\n"
             "Gives the document a new master password (at least 4 bytes), asked twice on the\n"
             "terminal, or else the line of standard input after the current one. --hint\n"
             "replaces the password hint (--hint '' removes it).\n"
             "\n"
             "  --need-check  keep the master password and turn on its check when the document\n"
             "                is opened, so that a wrong one is refused and the writing commands\n"
             "                no longer need --force. A document without the check opens with\n"
             "                any password, so this too needs --force: with a mistyped password\n"
             "                the document would from then on open only with that one.\n" +
             std::string(kBackupHelp) + kAcceptClassicHelp + kForceHelp;
    case Command::kMerge:
      return "Usage: kvl merge FILE OTHER.kvl [--base BASE.kvl] [--backup DIR [--accept-classic]]\n"
             "                  [--force]\n"
             "\n"
             "Adds to FILE what another copy of it holds: every item of OTHER.kvl that FILE\n"
             "lacks, with its date. An item FILE holds already (the same title, user, password,\n"
             "comment and day) is not added again, so merging the same OTHER twice, or FILE with\n"
             "itself, changes nothing. An item of a title FILE has with other contents is added\n"
             "with OTHER's name in brackets appended to its title, as Korvale's Copy does.\n"
             "\n"
             "With --base, BASE.kvl is the document FILE and OTHER both started from, and the\n"
             "merge is three-way: OTHER's changes since BASE (additions, changes and deletions,\n"
             "and its user data when FILE kept BASE's) are made to FILE; an item both changed is\n"
             "kept in both versions, OTHER's under the bracketed name.\n"
             "\n"
             "OTHER's master password is asked after FILE's (or is the next line of standard\n"
             "input); BASE is opened with FILE's, else its own is asked next. What was merged is\n"
             "told on standard error; FILE is saved only when something was.\n"
             "\n"
             "  --base BASE.kvl merge three-way against this earlier state of both\n" +
             std::string(kBackupHelp) + kAcceptClassicHelp + kForceHelp;
    case Command::kCheck:
      return "Usage: kvl check FILE [--format text|json]\n"
             "\n"
             "Rates every item's password as Korvale's security plug-in does (its default\n"
             "settings: at least 8 characters, all word lists): the rank (dangerous below mark\n"
             "60, safe from 80, normal between), the mark from 0 to 100 and the reasons, then\n"
             "how many items are dangerous, normal and safe. When standard error is a terminal,\n"
             "a long check shows there how far it is.\n"
             "\n"
             "  --format text|json  the output format (default: text)\n";
    case Command::kEstimate:
      return "Usage: kvl estimate [--format text|json]\n"
             "\n"
             "Rates one password as 'kvl check' rates an item's: its rank, mark and reasons. The\n"
             "password is asked without echo on the terminal, or else is the first line of\n"
             "standard input (UTF-8, taken as an item's password would be stored). No document\n"
             "is read.\n"
             "\n"
             "  --format text|json  the output format (default: text)\n";
    case Command::kConvert:
      return "Usage: kvl convert FILE --to strong|classic [--backup DIR [--accept-classic]]\n"
             "                    [--force]\n"
             "\n"
             "Rewrites a Korvale document in the other format, with the same items, user data and\n"
             "master password. The strong format derives the key from the master password with\n"
             "Argon2id and seals the items with AES-256-GCM, so every guess at the password costs\n"
             "an attacker a memory-hard derivation; older versions of Korvale cannot read it.\n"
             "The classic format is the one every version reads; its two check words let one\n"
             "core test about 1.3e8 master passwords a second. The master password is asked\n"
             "once, as for 'list'; the file is replaced only once the new one is whole.\n"
             "\n"
             "After a conversion to strong, standard error recommends a new master password\n"
             "('kvl passwd'): any classic copy left behind (a synced folder's history, backups)\n"
             "lets an attacker test guesses at no cost, and the password found opens the strong\n"
             "document too. The classic copies under --backup DIR are named; kvl deletes none.\n"
             "\n"
             "  --to strong|classic\n"
             "                  the format to write\n" +
             std::string(kBackupHelp) + kAcceptClassicHelp + kForceHelp;
    case Command::kNone: break;
  }
  // Reached for kNone and for any value the switch does not name. Its command list is written out
  // by hand rather than built from Commands(), so a new table entry needs a line here as well.
  return "Usage: kvl COMMAND [OPTIONS] FILE\n"
         "\n"
         "Reads and writes Korvale password documents.\n"
         "\n"
         "Commands:\n"
         "  info FILE                     user name, hint, format, item count or key costs (no\n"
         "                                password needed)\n"
         "  list FILE                     item titles, one per line\n"
         "  export FILE [--format F]      all items as JSON or CSV\n"
         "  check FILE [--format F]       every password rated: dangerous, normal or safe\n"
         "  estimate [--format F]         one password from standard input rated as check does\n"
         "  show FILE TITLE               one item, its password masked\n"
         "  search FILE TEXT              titles of the items holding TEXT\n"
         "  import OUT.kvl --user NAME    a new document from JSON or CSV on standard input\n"
         "  add FILE TITLE                a new item\n"
         "  edit FILE TITLE               change an item\n"
         "  rm FILE TITLE                 remove an item\n"
         "  passwd FILE                   a new master password, or --need-check to check it\n"
         "  merge FILE OTHER.kvl          add what another copy of the document holds\n"
         "  convert FILE --to FORMAT      rewrite a document as strong or classic\n"
         "  generate [OPTIONS]            random passwords, as Mintor makes them\n"
         "  help [COMMAND]                this text, or the help of a command\n"
         "\n"
         "Exit codes: 0 success; 1 no such file; 2 not a document or damaged; 3 wrong master\n"
         "password; 4 document of a newer version; 5 document of an older version; 6 not\n"
         "enough memory to open the document; 64 usage\n"
         "error; 65 bad input data, no single item with the title, or no password to rate;\n"
         "74 input, output or saving failed; 75 another program was saving the document, try\n"
         "again. Commands that change a document leave it as it was on any failure.\n";
}

}  // namespace kvl::cli
