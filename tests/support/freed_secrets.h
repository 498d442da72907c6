// Looks into every block the program hands back through delete (see allocation_hook.h) while a
// FreedSecrets lives, and counts the blocks that still hold one of its secrets: memory a wipe
// missed, readable by whoever gets that memory next or reads the process.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/burn.h"

namespace kvl::test {

class FreedSecrets {
 public:
  // Watches from now on. Make secrets beforehand: temporaries of the constructing expression are
  // freed while the watch runs. A secret longer than 15 bytes sits in a block of its own rather
  // than inside the string object holding it.
  explicit FreedSecrets(const std::vector<std::string>& secrets)
      : secrets_(secrets), hits_(secrets_.size(), 0) {
    Active().store(this);
  }
  ~FreedSecrets() {
    Active().store(nullptr);
    // Its own copies go wiped: a block that later took their memory without writing all of it
    // would be counted for them.
    for (std::string& secret : secrets_) kvl::Burn(secret);
  }
  FreedSecrets(const FreedSecrets&) = delete;
  FreedSecrets& operator=(const FreedSecrets&) = delete;

  // Blocks freed holding secret i since the watch began (or the last Reset).
  int Hits(std::size_t i) const { return hits_[i]; }
  int TotalHits() const {
    int total = 0;
    for (int h : hits_) total += h;
    return total;
  }
  void Reset() { std::fill(hits_.begin(), hits_.end(), 0); }

  // Called by the replaced delete with each block before it goes back; allocates nothing.
  static void Inspect(const void* block, std::size_t size) noexcept {
    FreedSecrets* watch = Active().load();
    if (watch == nullptr) return;
    const std::string_view bytes(static_cast<const char*>(block), size);
    for (std::size_t i = 0; i < watch->secrets_.size(); ++i) {
      if (bytes.find(watch->secrets_[i]) != std::string_view::npos) ++watch->hits_[i];
    }
  }

 private:
  static std::atomic<FreedSecrets*>& Active() {
    static std::atomic<FreedSecrets*> active{nullptr};
    return active;
  }

  std::vector<std::string> secrets_;
  std::vector<int> hits_;
};

}  // namespace kvl::test
