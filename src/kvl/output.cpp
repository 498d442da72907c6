#include "kvl/output.h"

#include <algorithm>

#include "core/burn.h"

namespace kvl::cli {

OutputPieces::OutputPieces(Host& host, std::string& out) : host_(host), out_(out) {
  // A record of four texts of the longest length, each byte escaped as \u0001, fits the room
  // above a full piece.
  MakeRoom(2 * kPieceSize);
}

void OutputPieces::Grow(std::size_t extra) {
  std::string bigger;
  bigger.reserve(std::max(2 * out_.capacity(), out_.size() + extra));
  bigger.assign(out_);
  Burn(out_);
  out_.swap(bigger);
}

void OutputPieces::EndRecord() {
  if (out_.size() < kPieceSize) return;
  if (!failed_ && !host_.FlushOutput(out_)) failed_ = true;
  // What could not be written is dropped, so that the rest of the run takes no more memory.
  if (failed_) Burn(out_);
}

bool OutputPieces::Finish() {
  if (!failed_ && !host_.FlushOutput(out_)) failed_ = true;
  return !failed_;
}

}  // namespace kvl::cli
