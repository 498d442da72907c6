// The console kvl runs in: its command line, standard streams and terminal. The only part of
// kvl that differs between POSIX systems and Windows.
#pragma once

#include <memory>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>

#include "kvl/commands.h"

namespace kvl::cli {

class SystemConsole final : public Host {
 public:
  // Puts the standard streams in binary mode, so that no byte is changed on the way.
  SystemConsole();
  ~SystemConsole() override;

  // The arguments after the program name, in UTF-8.
  std::vector<std::string> Arguments(int argc, char** argv);

  // Standard input, read unbuffered by the C library; the buffer is wiped at the end.
  std::streambuf& Input();

  // False when not every byte could be written.
  bool WriteStdout(std::string_view text);
  bool WriteStderr(std::string_view text);

  bool StdinIsTerminal() override;
  bool StderrIsTerminal() override;
  void WriteProgress(std::string_view text) override { WriteStderr(text); }
  bool ReadHiddenLine(std::string_view prompt, std::string& line) override;
  bool NativePath(const std::string& name, std::string& path) override;
  std::string ErrorText(int code) override;
  int EnsureFolder(const std::string& path) override;
  bool FlushOutput(std::string& out) override;
  int OutputError() override { return outputError_; }

 private:
  class InputBuffer;
  std::unique_ptr<InputBuffer> input_;
  int outputError_ = 0;
};

}  // namespace kvl::cli
