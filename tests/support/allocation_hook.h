// Replaces the program's global allocation functions so that every request passes through
// OnAllocation(size), which the including file defines: a test or benchmark can see how much an
// operation allocates. Include it in one file of a program only. Every replaceable form but the
// aligned ones is replaced, so that new and delete always pair (as sanitizers check) and nothing
// bypasses the hook.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace kvl::test {
void OnAllocation(std::size_t size);
}  // namespace kvl::test

void* operator new(std::size_t size) {
  kvl::test::OnAllocation(size);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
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
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
