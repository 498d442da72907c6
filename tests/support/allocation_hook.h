// Replaces the program's global allocation functions so that every request passes through
// OnAllocation(size), which the including file defines: a test or benchmark can see how much an
// operation allocates, or make it fail. Include it in one file of a program only. Every
// replaceable form but the aligned ones is replaced, so that new and delete always pair (as
// sanitizers check) and nothing bypasses the hook. Each block carries its size in front of it, so
// that delete can show every block to FreedSecrets before it goes back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "support/freed_secrets.h"

namespace kvl::test {
void OnAllocation(std::size_t size);

namespace hook {
// Room for the size, keeping the alignment malloc gives.
inline constexpr std::size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= sizeof(std::size_t));

// Kept out of line: inlined where the compiler knows the object's size, the step back to the
// header reads as out of the object's bounds to it.
[[gnu::noinline]] inline void Release(void* p) noexcept {
  if (p == nullptr) return;
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  FreedSecrets::Inspect(p, size);
  std::free(block);
}
}  // namespace hook
}  // namespace kvl::test

void* operator new(std::size_t size) {
  kvl::test::OnAllocation(size);
  using kvl::test::hook::kHeader;
  if (size > SIZE_MAX - kHeader) throw std::bad_alloc();
  if (auto* block = static_cast<unsigned char*>(std::malloc(kHeader + size))) {
    std::memcpy(block, &size, sizeof size);
    return block + kHeader;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return ::operator new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return ::operator new(size, std::nothrow);
}
// GCC takes any pointer from operator new handed to free as a mismatch, even in the replacement
// that pairs them on purpose.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
  kvl::test::hook::Release(p);
}
void operator delete[](void* p) noexcept {
  kvl::test::hook::Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
  kvl::test::hook::Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  kvl::test::hook::Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  kvl::test::hook::Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  kvl::test::hook::Release(p);
}
