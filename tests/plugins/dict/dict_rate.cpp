// Rates each line of standard input with the plug-in's estimator and prints "mark<TAB>password",
// for the agreement test against an independent estimator. Every word list is used, no minimum
// length applies, and the reference year is fixed so that the output is repeatable.
#include <iostream>
#include <string>

#include "plugins/dict/rating.h"

int main(int argc, char** argv) {
  const bool explain = argc > 1 && std::string(argv[1]) == "--explain";
  kvl::dict::DictSettings settings;
  settings.MinLength = 0;
  const auto& lists = kvl::dict::WordLists::Builtin();
  std::string line;
  while (std::getline(std::cin, line)) {
    const auto rating = kvl::dict::RatePassword(line, lists, settings, 2026);
    std::cout << rating.mark << '\t' << line;
    if (explain) std::cout << '\t' << rating.explanation;
    std::cout << '\n';
  }
}
