// Stands in for the web browser and the mail program in end-to-end tests: registered as the
// handler of web and mail addresses, it appends the address it was asked to open, one a line, to
// the file named by its first argument.
#include <fstream>

int main(int argc, char** argv) {
  if (argc < 3) return 1;
  std::ofstream(argv[1], std::ios::app) << argv[2] << '\n';
  return 0;
}
