#include "core/burn.h"

#include <cstring>

namespace kvl {

void BurnBytes(void* data, std::size_t size) noexcept {
  if (size == 0) return;
  std::memset(data, 0, size);
  // The barrier tells the compiler the zeros are read, so the memset stays.
  __asm__ __volatile__("" : : "r"(data) : "memory");
}

}  // namespace kvl
