// Standard output of a command that writes much, such as an export: gathered in a piece of
// fixed size that goes to the host whenever it is full and is wiped there, so that output of
// any length takes the memory of one piece. A host that keeps all output (as the tests' does)
// finds it all in out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "kvl/commands.h"

namespace kvl::cli {

class OutputPieces {
 public:
  // Pieces go out once they hold this many bytes.
  static constexpr std::size_t kPieceSize = 64 * 1024;

  OutputPieces(Host& host, std::string& out);

  void append(std::string_view text) {
    MakeRoom(text.size());
    out_.append(text);
  }
  void push_back(char c) {
    MakeRoom(1);
    out_.push_back(c);
  }

  // Ends a record; a full piece goes to the host.
  void EndRecord();

  // Gives what is left to the host; false when any piece could not be written.
  bool Finish();

 private:
  void MakeRoom(std::size_t extra) {
    if (out_.capacity() - out_.size() < extra) Grow(extra);
  }
  // Moves out to a bigger buffer, wiping the one it leaves.
  void Grow(std::size_t extra);

  Host& host_;
  std::string& out_;
  bool failed_ = false;
};

}  // namespace kvl::cli
