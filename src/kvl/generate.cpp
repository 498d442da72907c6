/*
 * Turns command-line options into GeneratorSettings and prints random passwords, for kvl generate
 * and for the password that add generates. OptionsFor builds a table of Option entries whose
 * targets point into one settings object and one count. Parse looks up each argument by name in
 * that table, and SetValue writes through the pointer, so the settings are filled while the table
 * is in use. After parsing, GenerateOne calls the generator. When the generator reports no
 * possible password, Conflict works out from the same settings which options clash and names them
 * with their values.
 */
#include "kvl/generate.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string_view>
#include <variant>

#include "core/burn.h"
#include "generator/generator_texts.h"
#include "generator/password_generator.h"
#include "kvl/arguments.h"
#include "kvl/commands.h"

namespace kvl::cli {
namespace {

using generator::GeneratorSettings;

// The most passwords one run prints.
constexpr std::int32_t kMaxPasswords = 100000;

// value points into the settings or the count being parsed. min and max are both inclusive bounds.
struct NumberOption {
  std::int32_t* value;
  std::int32_t min;
  std::int32_t max;
};
using Target = std::variant<bool*, NumberOption>;

// name is written with its leading dashes, such as --small-min; Parse compares whole argument
// names against it.
struct Option {
  std::string name;
  Target target;
};

// The options' names of the classes, in the order of generator::CharClass.
constexpr const char* kClassNames[] = {"small", "capital", "number", "sign"};

// The returned entries hold pointers to s and count, so they are valid only while both live. Each
// class contributes an on/off switch and a min and max from 0; the lengths and the count start at
// 1.
std::vector<Option> OptionsFor(GeneratorSettings& s, std::int32_t& count) {
  std::vector<Option> options;
  for (int c = 0; c < generator::kClassCount; ++c) {
    const std::string name = std::string("--") + kClassNames[c];
    generator::ClassOptions& cls = s.classes[c];
    options.push_back({name, &cls.enabled});
    options.push_back({name + "-min", NumberOption{&cls.min, 0, generator::kMaxCount}});
    options.push_back({name + "-max", NumberOption{&cls.max, 0, generator::kMaxCount}});
  }
  options.push_back({"--fixed-length", &s.fixedLength});
  options.push_back({"--length", NumberOption{&s.length, 1, generator::kMaxCount}});
  options.push_back({"--length-min", NumberOption{&s.lengthMin, 1, generator::kMaxCount}});
  options.push_back({"--length-max", NumberOption{&s.lengthMax, 1, generator::kMaxCount}});
  options.push_back({"--count", NumberOption{&count, 1, kMaxPasswords}});
  return options;
}

bool SetValue(const Option& option, const std::string& value, std::string& error) {
  // A switch accepts only the exact words on and off.
  if (auto* const* flag = std::get_if<bool*>(&option.target)) {
    if (value != "on" && value != "off") {
      error = "option '" + option.name + "' takes on or off, not '" + value + "'";
      return false;
    }
    **flag = value == "on";
    return true;
  }
  const NumberOption& number = std::get<NumberOption>(option.target);
  std::int32_t parsed = 0;
  // The whole value must be digits that fit in int32 and lie in the range. For example, 12x stops
  // before x and is refused; -3 parses but falls below min; 0 for --length is below its min of 1.
  const auto [end, rc] = std::from_chars(value.data(), value.data() + value.size(), parsed);
  if (rc != std::errc() || end != value.data() + value.size() || parsed < number.min ||
      parsed > number.max) {
    error = "option '" + option.name + "' takes a number from " + std::to_string(number.min) +
            " to " + std::to_string(number.max) + ", not '" + value + "'";
    return false;
  }
  *number.value = parsed;
  return true;
}

bool Parse(const std::vector<std::string>& args, GeneratorSettings& s, std::int32_t& count,
           std::string& error, const char* command = "generate") {
  const std::vector<Option> options = OptionsFor(s, count);
  std::set<std::string> given;
  for (std::size_t next = 0; next < args.size(); ++next) {
    const std::string& arg = args[next];
    const std::size_t equals = arg.find('=');
    // Without an equals sign the whole argument is the name.
    const std::string name = arg.substr(0, equals);
    const Option* option = nullptr;
    for (const Option& o : options) {
      if (o.name == name) option = &o;
    }
    // A name not in the table is called an unknown option when it starts with --; otherwise the
    // argument is taken as a file name, which this command does not accept.
    if (option == nullptr) {
      const std::string c(command);
      error = arg.rfind("--", 0) == 0 ? "unknown option '" + name + "' for '" + c + "'"
                                      : "'" + c + "' takes no file name ('" + arg + "')";
      error += " (try 'kvl " + c + " --help')";
      return false;
    }
    // Duplicates are detected by name, so --length=8 followed by --length 9 is refused.
    if (!given.insert(name).second) {
      error = "option '" + name + "' given twice";
      return false;
    }
    std::optional<std::string> taken = OptionValue(args, next, name, error);
    // Returns false with whatever error OptionValue has left.
    if (!taken) return false;
    const std::string& value = *taken;
    if (!SetValue(*option, value, error)) return false;
  }
  // A class's maximum of 10 is the window's first start, where the length is 8 too; on the
  // command line a class maximum the user did not give grows with the length, so that
  // "--length 12" alone makes a password rather than a refusal.
  const std::int32_t longest = s.fixedLength ? s.length : s.lengthMax;
  for (int c = 0; c < generator::kClassCount; ++c) {
    if (given.count(std::string("--") + kClassNames[c] + "-max") == 0) {
      s.classes[c].max = std::max(s.classes[c].max, longest);
    }
  }
  return true;
}

// The options behind a sum of the classes' bounds, with their values: "--small-max 5 +
// --capital-max 5 = 10", or "--small-max 10" alone. Minimums of 0 add nothing and are left out.
std::string Sum(const GeneratorSettings& s, bool minimums, std::int32_t total) {
  // Disabled classes are skipped. For minimums, zero values are skipped too. The total is appended
  // only when more than one term is shown.
  std::string terms;
  int count = 0;
  for (int c = 0; c < generator::kClassCount; ++c) {
    const generator::ClassOptions& cls = s.classes[c];
    const std::int32_t value = minimums ? cls.min : cls.max;
    if (!cls.enabled || (minimums && value == 0)) continue;
    terms += std::string(count++ > 0 ? " + " : "") + "--" + kClassNames[c] +
             (minimums ? "-min " : "-max ") + std::to_string(value);
  }
  return count > 1 ? terms + " = " + std::to_string(total) : terms;
}

// Which options conflict, named with their values as the user gave them; empty when none of
// these rules explains the refusal.
std::string Conflict(const GeneratorSettings& s) {
  // lowest and highest are the sums of the minimums and maximums over the enabled classes only.
  std::int32_t lowest = 0;
  std::int32_t highest = 0;
  bool anyOn = false;
  for (int c = 0; c < generator::kClassCount; ++c) {
    const generator::ClassOptions& cls = s.classes[c];
    if (!cls.enabled) continue;
    const std::string name = std::string("--") + kClassNames[c];
    // Checked per class before the sums; the first enabled class whose min exceeds its max is
    // reported alone.
    if (cls.min > cls.max) {
      return name + "-min " + std::to_string(cls.min) + " is above " + name + "-max " +
             std::to_string(cls.max);
    }
    anyOn = true;
    lowest += cls.min;
    highest += cls.max;
  }
  if (!anyOn) return "no character class is on (--small, --capital, --number or --sign)";
  // The length range is checked only without a fixed length, since a fixed length ignores the
  // range.
  if (!s.fixedLength && s.lengthMin > s.lengthMax) {
    return "--length-min " + std::to_string(s.lengthMin) + " is above --length-max " +
           std::to_string(s.lengthMax);
  }
  const std::string shortest = s.fixedLength ? "--length " + std::to_string(s.length)
                                             : "--length-min " + std::to_string(s.lengthMin);
  const std::string longest = s.fixedLength ? "--length " + std::to_string(s.length)
                                            : "--length-max " + std::to_string(s.lengthMax);
  const std::int32_t upper = s.fixedLength ? s.length : s.lengthMax;
  const std::int32_t lower = s.fixedLength ? s.length : s.lengthMin;
  // For example, with a fixed length of 8, --small-min 5 and --number-min 5 sum to 10, which gives
  // the classes' minimums add up to more than --length 8: --small-min 5 + --number-min 5 = 10.
  if (lowest > upper) {
    return "the classes' minimums add up to more than " + longest + ": " + Sum(s, true, lowest);
  }
  if (highest < lower) {
    return "the classes' maximums add up to less than " + shortest + ": " + Sum(s, false, highest);
  }
  // Empty when these checks find nothing; GenerateOne then prints the generic message alone.
  return {};
}

int GenerateOne(const GeneratorSettings& settings, RandomSource& random, std::string& password,
                std::string& err) {
  // Returns 0 when a password was made, 1 when the options allow none, and kExitIo when the random
  // source failed or the result is not one of the listed cases.
  switch (generator::GeneratePassword(settings, random, password)) {
    case generator::GenerateResult::kDone: return 0;
    case generator::GenerateResult::kImpossible: {
      const std::string conflict = Conflict(settings);
      std::string text = KVL_TEXT_CANT_GENERATE;
      if (!conflict.empty()) {
        text.pop_back();  // its full stop: the reason follows
        text += ": " + conflict + ".";
      }
      err += "kvl: " + text + "\n";
      return 1;
    }
    case generator::GenerateResult::kRandomFailed:
      err += "kvl: " KVL_TEXT_RANDOM_FAILED "\n";
      return kExitIo;
  }
  return kExitIo;
}

}  // namespace

// Builds the table on throwaway settings only to compare names. --count is excluded because an
// item gets exactly one password.
bool IsItemGeneratorOption(std::string_view name) {
  GeneratorSettings settings;
  std::int32_t count = 1;
  for (const Option& option : OptionsFor(settings, count)) {
    if (option.name == name && name != "--count") return true;
  }
  return false;
}

int GenerateItemPassword(const std::vector<std::string>& options, RandomSource& random,
                         std::string& password, std::string& err) {
  GeneratorSettings settings;
  std::int32_t count = 1;
  std::string error;
  // Passing add makes the option errors name that command and its help.
  if (!Parse(options, settings, count, error, "add")) {
    err += "kvl: " + error + "\n";
    return kExitUsage;
  }
  // The password goes straight into the caller's string; no count loop runs here.
  const int rc = GenerateOne(settings, random, password, err);
  // Exit code 1 means a missing document to the commands that read one: no password fitting
  // the options is bad input.
  return rc == 1 ? kExitData : rc;
}

int RunGenerate(const std::vector<std::string>& args, RandomSource& random, std::string& out,
                std::string& err) {
  // --help or -h anywhere wins before any option is parsed, so a bad option next to it still
  // prints the help.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") {
      out = GenerateHelpText();
      return 0;
    }
  }
  GeneratorSettings settings;
  std::int32_t count = 1;
  std::string error;
  if (!Parse(args, settings, count, error)) {
    err += "kvl: " + error + "\n";
    return kExitUsage;
  }
  std::string password;
  // Each password is appended as it is made. On a failure the text written so far is burned, so
  // the caller gets no partial list.
  for (std::int32_t i = 0; i < count; ++i) {
    if (const int rc = GenerateOne(settings, random, password, err); rc != 0) {
      Burn(out);
      return rc;
    }
    out += password;
    out += '\n';
  }
  // The last password is burned after the loop; each earlier one was overwritten by the next
  // GeneratePassword call into the same string.
  Burn(password);
  return 0;
}

// The numbers in this text, including the 100000 and 32767 limits and the defaults, are written
// out by hand rather than taken from kMaxPasswords, generator::kMaxCount or the settings' initial
// values.
std::string GenerateHelpText() {
  return "Usage: kvl generate [OPTIONS]\n"
         "\n"
         "Prints random passwords, one per line, made as Mintor makes them: from the enabled\n"
         "character classes, each with a number of characters between its minimum and maximum,\n"
         "with a fixed length or a length in a range. The defaults are Mintor's first-start\n"
         "options: 8 small letters.\n"
         "\n"
         "  --small on|off         small letters a-z (default: on)\n"
         "  --small-min N          at least N of them (default: 0)\n"
         "  --small-max N          at most N of them (default: 10, or the longest length when\n"
         "                         that is more)\n"
         "  --capital on|off       capital letters A-Z (default: off), with --capital-min N\n"
         "                         and --capital-max N (defaults as for --small)\n"
         "  --number on|off        digits 0-9 (default: off), with --number-min N and\n"
         "                         --number-max N (defaults as for --small)\n"
         "  --sign on|off          the 33 other printable ASCII characters, space included\n"
         "                         (default: off), with --sign-min N and --sign-max N\n"
         "                         (defaults as for --small)\n"
         "  --fixed-length on|off  a fixed length (default: on), else a range\n"
         "  --length N             the fixed length (default: 8)\n"
         "  --length-min N         the range's lower bound (default: 6)\n"
         "  --length-max N         the range's upper bound (default: 10)\n"
         "  --count N              how many passwords (default: 1, at most 100000)\n"
         "\n"
         "Lengths and the classes' counts go up to 32767. Exit codes: 0 success; 1 no password\n"
         "satisfies the options (the message names the options that conflict); 64 usage error;\n"
         "74 the system's random source failed.\n";
}

}  // namespace kvl::cli
