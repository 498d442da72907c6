#include "kvl/arguments.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "kvl/generate.h"

namespace kvl::cli {
namespace {

struct CommandName {
  std::string_view name;
  Command command;
};
constexpr std::array<CommandName, 6> kCommands = {{
    {"info", Command::kInfo},
    {"list", Command::kList},
    {"export", Command::kExport},
    {"import", Command::kImport},
    {"convert", Command::kConvert},
    {"generate", Command::kGenerate},
}};

std::string_view NameOf(Command command) {
  for (const CommandName& c : kCommands) {
    if (c.command == command) return c.name;
  }
  return "kvl";
}

bool FindCommand(std::string_view name, Command& command) {
  for (const CommandName& c : kCommands) {
    if (c.name == name) {
      command = c.command;
      return true;
    }
  }
  return false;
}

bool IsHelp(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

}  // namespace

std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& next,
                                       const std::string& name, std::string& error) {
  const std::string& arg = args[next];
  const std::size_t equals = arg.find('=');
  if (equals != std::string::npos) return arg.substr(equals + 1);
  if (next + 1 < args.size()) return args[++next];
  error = "option '" + name + "' needs a value";
  return std::nullopt;
}

bool ParseArguments(const std::vector<std::string>& args, Invocation& inv, std::string& error) {
  inv = Invocation();
  if (args.empty()) {
    error = "no command given (try 'kvl --help')";
    return false;
  }
  if (IsHelp(args[0])) {
    inv.help = true;
    return true;
  }
  if (args[0] == "help") {
    inv.help = true;
    if (args.size() > 2 || (args.size() == 2 && !FindCommand(args[1], inv.command))) {
      // The list comes from the command table, so it names every command there is.
      error = "'help' takes one command name:";
      for (std::size_t i = 0; i < kCommands.size(); ++i) {
        error += i == 0 ? " " : i + 1 == kCommands.size() ? " or " : ", ";
        error += kCommands[i].name;
      }
      return false;
    }
    return true;
  }
  if (!FindCommand(args[0], inv.command)) {
    error = "unknown command '" + args[0] + "' (try 'kvl --help')";
    return false;
  }
  const auto end = std::find(args.begin() + 1, args.end(), std::string("--"));
  if (std::any_of(args.begin() + 1, end, [](const std::string& a) { return IsHelp(a); })) {
    inv.help = true;
    return true;
  }

  const std::string command(NameOf(inv.command));
  const bool isImport = inv.command == Command::kImport;
  bool formatGiven = false;
  bool optionsEnded = false;
  std::vector<std::string> files;
  for (std::size_t next = 1; next < args.size(); ++next) {
    const std::string& arg = args[next];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      files.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string name = arg.substr(0, equals);
    const bool hasFormat = inv.command == Command::kExport || isImport;
    const bool isConvert = inv.command == Command::kConvert;
    const bool takesValue = (hasFormat && name == "--format") ||
                            (isImport && (name == "--user" || name == "--hint")) ||
                            (isConvert && name == "--to");
    const bool isFlag =
        isImport && (name == "--need-check" || name == "--force" || name == "--strong");
    if (!takesValue && !isFlag) {
      error =
          "unknown option '" + name + "' for '" + command + "' (try 'kvl " + command + " --help')";
      return false;
    }
    if (isFlag) {
      if (equals != std::string::npos) {
        error = "option '" + name + "' takes no value";
        return false;
      }
      bool& flag = name == "--force" ? inv.force : name == "--strong" ? inv.strong : inv.needCheck;
      if (flag) {
        error = "option '" + name + "' given twice";
        return false;
      }
      flag = true;
      continue;
    }
    std::optional<std::string> taken = OptionValue(args, next, name, error);
    if (!taken) return false;
    const std::string value = std::move(*taken);
    if (name == "--format") {
      if (formatGiven) {
        error = "option '--format' given twice";
        return false;
      }
      formatGiven = true;
      if (value == "json") {
        inv.format = Format::kJson;
      } else if (value == "csv") {
        inv.format = Format::kCsv;
      } else {
        error = "unknown format '" + value + "' (json or csv)";
        return false;
      }
    } else if (name == "--to") {
      if (inv.convertTo) {
        error = "option '--to' given twice";
        return false;
      }
      if (value != "strong" && value != "classic") {
        error = "unknown format '" + value + "' (strong or classic)";
        return false;
      }
      inv.convertTo = value;
    } else {
      std::optional<std::string>& target = name == "--user" ? inv.user : inv.hint;
      if (target) {
        error = "option '" + name + "' given twice";
        return false;
      }
      target = std::move(value);
    }
  }

  if (files.size() != 1) {
    error = files.empty()
                ? "'" + command + "' needs a file name"
                : "'" + command + "' takes one file name, not " + std::to_string(files.size());
    return false;
  }
  inv.file = files[0];
  if (isImport && !inv.user) {
    error = "'import' needs --user NAME";
    return false;
  }
  if (inv.command == Command::kConvert && !inv.convertTo) {
    error = "'convert' needs --to strong|classic";
    return false;
  }
  return true;
}

std::string HelpText(Command command) {
  switch (command) {
    case Command::kInfo:
      return "Usage: kvl info FILE\n"
             "\n"
             "Shows what a Korvale document tells without its master password: its format, the\n"
             "user name and the password hint; for a classic document whether the password is\n"
             "checked on opening and the number of items, for a strong one the costs of its key\n"
             "derivation (Argon2id) and its cipher. Texts are shown as JSON strings.\n";
    case Command::kList:
      return "Usage: kvl list FILE\n"
             "\n"
             "Prints the title of every item, one per line, in the document's order. The master\n"
             "password is read from the terminal without echo, or else from the first line of\n"
             "standard input.\n";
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
      return "Usage: kvl import OUT.kvl --user NAME [--hint TEXT] [--need-check] [--strong]\n"
             "                  [--format json|csv] [--force]\n"
             "\n"
             "Creates a Korvale document from items read on standard input, in the layout\n"
             "'kvl export' writes. The master password (at least 4 bytes) is asked twice on the\n"
             "terminal, or else is the first line of standard input, and the items follow.\n"
             "\n"
             "  --user NAME        the document's user name (required)\n"
             "  --hint TEXT        the password hint (default: none)\n"
             "  --need-check       check the master password when the document is opened\n"
             "  --strong           write the strong format (readable by this version and later)\n"
             "  --format json|csv  the input format (default: json)\n"
             "  --force            replace OUT.kvl if it exists\n";
    case Command::kConvert:
      return "Usage: kvl convert FILE --to strong|classic\n"
             "\n"
             "Rewrites a Korvale document in the other format, with the same items, user data and\n"
             "master password. The strong format derives the key from the master password with\n"
             "Argon2id and seals the items with AES-256-GCM, so every guess at the password costs\n"
             "an attacker a memory-hard derivation; older versions of Korvale cannot read it.\n"
             "The classic format is the one every version reads. The master password is asked\n"
             "once, as for 'list'; the file is replaced only once the new one is whole.\n"
             "\n"
             "  --to strong|classic  the format to write\n";
    case Command::kGenerate: return GenerateHelpText();
    case Command::kNone: break;
  }
  return "Usage: kvl COMMAND [OPTIONS] FILE\n"
         "\n"
         "Reads and writes Korvale password documents.\n"
         "\n"
         "Commands:\n"
         "  info FILE                     user name, hint and item count (no password needed)\n"
         "  list FILE                     item titles, one per line\n"
         "  export FILE [--format F]      all items as JSON or CSV\n"
         "  import OUT.kvl --user NAME    a new document from JSON or CSV on standard input\n"
         "  convert FILE --to FORMAT      rewrite a document as strong or classic\n"
         "  generate [OPTIONS]            random passwords, as Mintor makes them\n"
         "  help [COMMAND]                this text, or the help of a command\n"
         "\n"
         "Exit codes: 0 success; 1 no such file; 2 not a document or damaged; 3 wrong master\n"
         "password; 4 document of a newer version; 5 document of an older version; 64 usage\n"
         "error; 65 bad input data; 74 input, output or saving failed.\n";
}

}  // namespace kvl::cli
