// kvl generate: passwords from Mintor's options, given as flags.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/services.h"

namespace kvl::cli {

// Runs "kvl generate" with the arguments after the command name: passwords one per line into
// out, messages into err. 0 on success, 1 when no password satisfies the options, kExitUsage on
// a usage error, kExitIo when the random source failed.
int RunGenerate(const std::vector<std::string>& args, RandomSource& random, std::string& out,
                std::string& err);

std::string GenerateHelpText();

// True for the generator options one item's password can take: all but --count.
bool IsItemGeneratorOption(std::string_view name);

// One password made from generator options given as "--name=value" into password. 0, or the
// exit code of RunGenerate with its message in err.
int GenerateItemPassword(const std::vector<std::string>& options, RandomSource& random,
                         std::string& password, std::string& err);

}  // namespace kvl::cli
