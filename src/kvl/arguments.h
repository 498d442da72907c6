// The command line of kvl: a command, its options in any order, and its operands (the file
// first).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kvl::cli {

// Why --lossy is refused for kvl's own formats, whose texts kvl wrote itself.
inline constexpr const char* kLossyOwnFormat =
    "--lossy applies to other programs' exports only: kvl's own JSON and CSV hold texts as they "
    "must be";

// Why --escapes is refused for kvl's own formats, which escape quotes one way only.
inline constexpr const char* kEscapesOwnFormat =
    "--escapes applies to other programs' CSV exports only";

enum class Command {
  kNone,
  kInfo,
  kList,
  kExport,
  kImport,
  kGenerate,
  kShow,
  kSearch,
  kAdd,
  kEdit,
  kRemove,
  kPasswd,
  kMerge,
  kCheck,
  kConvert,
  kEstimate,
};
enum class Format { kJson, kCsv, kText };

struct Invocation {
  Command command = Command::kNone;
  bool help = false;  // print the help of command (of kvl itself for kNone) and stop
  std::string file;
  // The operands after the file: TITLE (show, add, edit, rm), TEXT (search), OTHER (merge).
  std::string operand;
  std::optional<Format> format;
  std::optional<std::string> from;  // import: the --from name of a peer format
  std::optional<std::string> user;  // texts as given (UTF-8)
  std::optional<std::string> hint;
  std::optional<std::string> comment;
  std::optional<std::string> title;   // edit: the new title
  std::optional<std::string> backup;  // write commands: the backup folder
  std::optional<std::string> base;    // merge: the state FILE and OTHER both started from
  // show, edit, rm: which of the items TITLE matches, from 1, in the order list shows them.
  std::optional<int> index;
  // import --escapes: how a peer CSV escapes quotes; unset, told by the file.
  std::optional<bool> backslashEscapes;
  bool needCheck = false;  // import: the new document checks; passwd: turn checking on
  bool force = false;
  bool lossy = false;
  bool showPassword = false;
  bool generate = false;
  bool passwordFromStdin = false;
  bool strong = false;   // import: the strong format, the default anyway
  bool classic = false;  // import: the classic format
  // The writing commands: save a classic document although its --backup copies show it was
  // strong (see CheckDowngrade).
  bool acceptClassic = false;
  std::optional<std::string> convertTo;  // convert: "strong" or "classic"
  // add --generate: the generator's options, each as "--name=value".
  std::vector<std::string> generatorOptions;
};

// Parses the arguments after the program name. "--opt value" and "--opt=value" both work; "--"
// ends the options; an option may come once. --help (or -h) anywhere before "--" asks for help,
// whatever else is there. False with a one-line message on a usage error.
bool ParseArguments(const std::vector<std::string>& args, Invocation& invocation,
                    std::string& error);

// The value of the long option args[next] named name: what follows its "=", else the next
// argument (which next then steps over). nullopt, with error set, when there is none.
std::optional<std::string> OptionValue(const std::vector<std::string>& args, std::size_t& next,
                                       const std::string& name, std::string& error);

// The help of a command (kNone: the overview), ending with a newline.
std::string HelpText(Command command);

}  // namespace kvl::cli
