// Wiping of secret bytes before their memory goes back to the allocator.
#pragma once

#include <cstddef>
#include <string>

namespace kvl {

// Overwrites size bytes at data with zeros in a way the optimiser may not drop.
void BurnBytes(void* data, std::size_t size) noexcept;

// Overwrites the whole buffer a string owns (its capacity, inline or on the heap), then empties it.
inline void Burn(std::string& text) noexcept {
  BurnBytes(text.data(), text.capacity());
  text.clear();
}

}  // namespace kvl
