/*
 * Tests ParseArguments on whole command lines. Accepted lines fill one Invocation, a help request
 * anywhere makes the parse succeed with help set and keeps the command it names, and each refused
 * line sets the exact error text compared here.
 */
#include "kvl/arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvl::cli {
namespace {

TEST(Arguments, ReadsCommandsOptionsAndFile) {
  Invocation inv;
  std::string error;
  // Options may come before the file name, and "--format csv" takes the next word as the option's
  // value.
  ASSERT_TRUE(ParseArguments({"export", "--format", "csv", "a.kvl"}, inv, error)) << error;
  EXPECT_EQ(inv.command, Command::kExport);
  EXPECT_EQ(inv.format, Format::kCsv);
  EXPECT_EQ(inv.file, "a.kvl");

  // The same Invocation is reused. Here "--user=Ann" and separate-word values mix, and the empty
  // word after --hint is kept as a given, empty hint.
  ASSERT_TRUE(ParseArguments(
      {"import", "--force", "new.kvl", "--user=Ann", "--hint", "", "--need-check", "--format=json"},
      inv, error))
      << error;
  EXPECT_EQ(inv.command, Command::kImport);
  EXPECT_EQ(inv.file, "new.kvl");
  EXPECT_EQ(inv.user, "Ann");
  EXPECT_EQ(inv.hint, "");
  EXPECT_TRUE(inv.needCheck);
  EXPECT_TRUE(inv.force);
  EXPECT_EQ(inv.format, Format::kJson);

  // Values are taken as they are, and "--" lets a file name start with a dash.
  ASSERT_TRUE(ParseArguments({"import", "--user", "--hint", "--", "-x.kvl"}, inv, error)) << error;
  EXPECT_EQ(inv.user, "--hint");
  // The hint tests false although the previous call set it to "", so no value carries over from an
  // earlier call into the same Invocation.
  EXPECT_FALSE(inv.hint);
  EXPECT_EQ(inv.file, "-x.kvl");

  // A lone "-" is taken as a file name, not as an option.
  ASSERT_TRUE(ParseArguments({"list", "-"}, inv, error)) << error;
  EXPECT_EQ(inv.file, "-");
}

TEST(Arguments, HelpWinsWhereverItIs) {
  struct Case {
    std::vector<std::string> args;
    Command command;
  };
  // Help wins even after "--bogus", which would otherwise be refused. "help NAME" sets the command
  // to NAME, and a bare help request leaves kNone.
  const Case cases[] = {
      {{"--help"}, Command::kNone},
      {{"-h"}, Command::kNone},
      {{"help"}, Command::kNone},
      {{"help", "import"}, Command::kImport},
      {{"info", "--help"}, Command::kInfo},
      {{"export", "--bogus", "-h", "f"}, Command::kExport},
      {{"import", "x", "--help"}, Command::kImport},
  };
  for (const Case& c : cases) {
    Invocation inv;
    std::string error;
    ASSERT_TRUE(ParseArguments(c.args, inv, error)) << c.args[0] << ": " << error;
    EXPECT_TRUE(inv.help);
    EXPECT_EQ(inv.command, c.command);
    // HelpText has text for kNone as well as for each named command.
    EXPECT_FALSE(HelpText(c.command).empty());
  }
}

TEST(Arguments, RefusesWhatItCannotUse) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Repeats are refused even with the same value, a flag refuses "=value", and an option unknown
  // to one command is refused there even if another command takes it.
  const Case cases[] = {
      {{}, "no command given (try 'kvl --help')"},
      {{"open", "f"}, "unknown command 'open' (try 'kvl --help')"},
      {{"help", "open"},
       "'help' takes one command name: info, list, show, search, export, check, estimate, "
       "import, add, edit, rm, passwd, merge, convert or generate"},
      {{"list"}, "'list' needs a file name"},
      {{"list", "a", "b"}, "'list' takes one file name, not 2"},
      {{"list", "--format", "csv", "a"},
       "unknown option '--format' for 'list' (try 'kvl list --help')"},
      {{"info", "--force", "a"}, "unknown option '--force' for 'info' (try 'kvl info --help')"},
      {{"export", "a", "--user", "x"},
       "unknown option '--user' for 'export' (try 'kvl export --help')"},
      {{"export", "a", "--format"}, "option '--format' needs a value"},
      {{"export", "a", "--format", "xml"}, "unknown format 'xml' (json or csv)"},
      {{"export", "a", "--format=csv", "--format=csv"}, "option '--format' given twice"},
      {{"import", "a"}, "'import' needs --user NAME"},
      {{"import", "a", "--user", "x", "--user", "y"}, "option '--user' given twice"},
      {{"import", "a", "--user", "x", "--force=yes"}, "option '--force' takes no value"},
      {{"import", "a", "--user", "x", "--force", "--force"}, "option '--force' given twice"},
      {{"import", "a", "--user", "x", "--strong", "--strong"}, "option '--strong' given twice"},
      {{"convert", "a"}, "'convert' needs --to strong|classic"},
      {{"convert", "a", "--to", "xml"}, "unknown format 'xml' (strong or classic)"},
      {{"convert", "a", "--to=strong", "--to=classic"}, "option '--to' given twice"},
      {{"convert", "a", "--to", "strong", "--strong"},
       "unknown option '--strong' for 'convert' (try 'kvl convert --help')"},
  };
  for (const Case& c : cases) {
    Invocation inv;
    std::string error;
    // ParseArguments must return false, and error must hold the message exactly, with no prefix.
    EXPECT_FALSE(ParseArguments(c.args, inv, error)) << c.error;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace kvl::cli
