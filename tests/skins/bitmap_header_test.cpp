/*
 * Checks that ReadBitmapSize accepts only headers it can load, and reads their width and height.
 * Put writes numbers little-endian, and Header builds a 54-byte file start with "BM" and the
 * header size at offset 14. The fields follow in either the core layout (16-bit fields) or the
 * info layout (32-bit width and height). Each Case pairs such bytes with the expected size, or
 * none when the bytes must be rejected.
 */
#include "skins/bitmap_header.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace kvl::skins {
namespace {

// Writes little-endian, low byte first: 800 in 4 bytes becomes 0x20 0x03 0x00 0x00.
void Put(std::string& bytes, std::size_t at, std::int64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The first bytes of a bitmap file with an info header (40 bytes) or a core header (12).
std::string Header(int headerSize, std::int32_t width, std::int32_t height, int planes = 1,
                   int bits = 24) {
  // 54 bytes are the 14-byte file header plus a 40-byte info header; the core layout uses only up
  // to offset 26.
  std::string bytes(54, '\0');
  bytes[0] = 'B';
  bytes[1] = 'M';
  Put(bytes, 14, headerSize, 4);
  if (headerSize == 12) {
    Put(bytes, 18, width, 2);
    Put(bytes, 20, height, 2);
    Put(bytes, 22, planes, 2);
    Put(bytes, 24, bits, 2);
  } else {
    Put(bytes, 18, width, 4);
    Put(bytes, 22, height, 4);
    Put(bytes, 26, planes, 2);
    Put(bytes, 28, bits, 2);
  }
  return bytes;
}

struct Case {
  const char* what;
  std::string bytes;
  std::optional<std::pair<int, int>> size;
};

TEST(BitmapHeader, ReadsTheSizeOfLoadableBitmapsOnly) {
  const Case cases[] = {
      {"info header", Header(40, 800, 600), std::pair{800, 600}},
      {"rows top to bottom", Header(40, 16, -16), std::pair{16, 16}},
      {"version 5 header", Header(124, 32, 32, 1, 32), std::pair{32, 32}},
      {"core header", Header(12, 20, 10, 1, 8), std::pair{20, 10}},
      {"not a bitmap", "GIF89a" + std::string(60, '\0'), std::nullopt},
      {"cut short", Header(40, 800, 600).substr(0, 30), std::nullopt},
      {"empty file", "", std::nullopt},
      {"zero width", Header(40, 0, 600), std::nullopt},
      {"negative width", Header(40, -5, 600), std::nullopt},
      // Top to bottom by the sign, but no height of a picture: turned round it fits no int.
      {"the lowest height", Header(40, 8, INT32_MIN), std::nullopt},
      {"two planes", Header(40, 8, 8, 2), std::nullopt},
      {"odd bit depth", Header(40, 8, 8, 1, 7), std::nullopt},
      {"unknown header size", Header(20, 8, 8), std::nullopt},
  };
  // A height of -16 must read as 16, while INT32_MIN has no positive counterpart in an int and is
  // rejected.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<BitmapSize> size = ReadBitmapSize(c.bytes);
    // ASSERT stops the case before *c.size could be read when only one side has a value.
    ASSERT_EQ(size.has_value(), c.size.has_value());
    if (size) {
      EXPECT_EQ(std::pair(size->Width, size->Height), *c.size);
    }
  }
}

}  // namespace
}  // namespace kvl::skins
