/*
 * Reads a bitmap's width and height from the first bytes of its file without loading it: it checks
 * the BM signature, picks the core or info header layout by the header-size field, and refuses odd
 * plane counts, bit depths and non-positive sizes.
 */
#include "skins/bitmap_header.h"

#include <cstdint>

namespace kvl::skins {
namespace {

// Little-endian read of size bytes starting at at, highest byte first: bytes 28 00 00 00 give 40.
std::uint32_t Le(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = size; i-- > 0;)
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::uint32_t kCoreHeaderBytes = 12;
constexpr std::uint32_t kInfoHeaderBytes = 40;

bool KnownBitDepth(std::uint32_t bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

}  // namespace

std::optional<BitmapSize> ReadBitmapSize(std::string_view fileStart) {
  // 26 bytes cover the file header and a core header.
  if (fileStart.size() < kFileHeaderBytes + kCoreHeaderBytes || fileStart.substr(0, 2) != "BM") {
    return std::nullopt;
  }
  const std::uint32_t headerSize = Le(fileStart, kFileHeaderBytes, 4);
  long long width = 0;
  long long height = 0;
  std::uint32_t planes = 0;
  std::uint32_t bits = 0;
  if (headerSize == kCoreHeaderBytes) {
    width = Le(fileStart, 18, 2);
    height = Le(fileStart, 20, 2);
    planes = Le(fileStart, 22, 2);
    bits = Le(fileStart, 24, 2);
  } else if (headerSize >= kInfoHeaderBytes &&
             fileStart.size() >= kFileHeaderBytes + kInfoHeaderBytes) {
    // Signed 32-bit fields; a negative height marks top-down rows.
    width = static_cast<std::int32_t>(Le(fileStart, 18, 4));
    height = static_cast<std::int32_t>(Le(fileStart, 22, 4));
    planes = Le(fileStart, 26, 2);
    bits = Le(fileStart, 28, 2);
  } else {
    return std::nullopt;
  }
  if (height < 0) height = -height;  // rows stored top to bottom
  // INT32_MIN negated exceeds INT32_MAX and is refused here.
  if (planes != 1 || !KnownBitDepth(bits) || width <= 0 || height <= 0 || height > INT32_MAX) {
    return std::nullopt;
  }
  return BitmapSize{static_cast<int>(width), static_cast<int>(height)};
}

}  // namespace kvl::skins
