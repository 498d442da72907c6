#include "kvl/progress.h"

namespace kvl::cli {

Progress::Progress(Host& host, std::string_view verb, std::size_t total)
    : host_(host), verb_(verb), total_(total), active_(host.StderrIsTerminal()) {
  if (active_) next_ = host_.SteadyMs() + kProgressIntervalMs;
}

Progress::~Progress() {
  Finish();
}

void Progress::Update(std::size_t done) {
  if (!active_) return;
  const std::int64_t now = host_.SteadyMs();
  if (now < next_) return;
  next_ = now + kProgressIntervalMs;
  const std::string line = verb_ + " " + std::to_string(done) + " of " + std::to_string(total_);
  // A shorter line than the last (never while done grows) would leave its end behind.
  const std::string pad(width_ > line.size() ? width_ - line.size() : 0, ' ');
  host_.WriteProgress("\r" + line + pad);
  width_ = line.size() + pad.size();
  shown_ = true;
}

void Progress::Finish() {
  if (shown_) {
    // Built by appending: GCC 12 at -O3 takes "\r" + std::string(...) for overlapping copies
    // (-Werror=restrict).
    std::string blank(1, '\r');
    blank.append(width_, ' ').push_back('\r');
    host_.WriteProgress(blank);
  }
  shown_ = false;
  active_ = false;
}

}  // namespace kvl::cli
