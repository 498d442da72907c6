// A sign of life for a long command: "checked 1200 of 10000" on standard error, rewritten in
// place, when standard error is a terminal (never in a file or a pipe, where each update would
// stay as clutter), and wiped when the command ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "kvl/commands.h"

namespace kvl::cli {

// The time between two updates, and before the first: a command done sooner shows nothing.
inline constexpr std::int64_t kProgressIntervalMs = 250;

class Progress {
 public:
  // verb names what is counted ("checked"), of total.
  Progress(Host& host, std::string_view verb, std::size_t total);
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  // done of total are through; shown when the interval has passed since the last update.
  void Update(std::size_t done);
  // Wipes the last update from the terminal; the destructor does it too.
  void Finish();

 private:
  Host& host_;
  std::string verb_;
  std::size_t total_;
  bool shown_ = false;
  bool active_;
  std::size_t width_ = 0;  // of the last update, which the wipe overwrites
  std::int64_t next_ = 0;  // when the next update is due
};

}  // namespace kvl::cli
