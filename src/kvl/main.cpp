// kvl: Korvale documents from the command line, for scripting, inspection and recovery.
#include <istream>
#include <string>

#include "core/burn.h"
#include "kvl/commands.h"
#include "kvl/console.h"

int main(int argc, char** argv) {
  kvl::cli::SystemConsole console;
  std::istream in(&console.Input());
  std::string out;
  std::string err;
  int rc = kvl::cli::Run(console.Arguments(argc, argv), console, in, out, err);
  if (!out.empty() && !console.WriteStdout(out)) {
    err += "kvl: " + kvl::cli::CannotWriteOutput(console) + "\n";
    if (rc == 0) rc = kvl::cli::kExitIo;
  }
  kvl::Burn(out);
  if (!err.empty()) console.WriteStderr(err);
  return rc;
}
