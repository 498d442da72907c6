// Wiping of secret bytes before their memory goes back to the allocator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kvl {

// Overwrites size bytes at data with zeros in a way the optimiser may not drop.
void BurnBytes(void* data, std::size_t size) noexcept;

// Overwrites the whole buffer a string owns (its capacity, inline or on the heap), then empties it.
inline void Burn(std::string& text) noexcept {
  BurnBytes(text.data(), text.capacity());
  text.clear();
}

// Replaces a secret held in to: a plain assignment of a longer text frees to's old buffer with
// the old secret still in it.
inline void AssignSecret(std::string& to, std::string_view from) {
  Burn(to);
  to.assign(from);
}

// A string wiped whole when it goes, on every way out of its scope. Reserve the most it will
// hold first: a string that grows frees its earlier buffer unwiped.
struct SecretText {
  std::string text;
  SecretText() = default;
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;
  ~SecretText() { Burn(text); }
};

}  // namespace kvl
