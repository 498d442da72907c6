/*
 * Checks OpaqueRuns, which turns 24-bit pixel rows into horizontal runs of pixels that differ from
 * the transparent colour, one rectangle per run. Picture builds padded blue-green-red rows from a
 * text drawing, and each case lists the runs expected in row order.
 */
#include "skins/region_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvl::skins {
namespace {

constexpr Rgb kMagenta{128, 0, 128};

// A picture drawn as text, one character a pixel: '.' magenta, '#' black, 'b' magenta with
// one more blue. Rows are padded to four bytes with junk, as Windows pads them.
std::vector<std::uint8_t> Picture(const std::vector<std::string>& rows, std::size_t& stride) {
  const std::size_t width = rows.empty() ? 0 : rows[0].size();
  // Rows round up to a multiple of four bytes: width 5 gives 15 bytes, so a stride of 16.
  stride = (width * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> bytes(stride * rows.size(), 0xAB);
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < width; ++x) {
      std::uint8_t* p = &bytes[y * stride + x * 3];
      const char c = rows[y][x];
      // Stored blue, green, red; 'b' differs from magenta only in blue, 129 against 128.
      p[0] = c == '#' ? 0 : c == 'b' ? 129 : 128;  // blue
      p[1] = 0;
      p[2] = c == '#' ? 0 : 128;  // red
    }
  }
  return bytes;
}

struct Case {
  const char* what;
  std::vector<std::string> rows;
  std::vector<PixelRun> runs;
};

// Each run reads {left, row, right} with right exclusive: ".##.#" yields {1,0,3} and {4,0,5}.
const Case kCases[] = {
    {"no opaque pixel", {".....", "....."}, {}},
    {"whole rows", {"#####", "#####"}, {{0, 0, 5}, {0, 1, 5}}},
    {"runs inside a row", {".##.#"}, {{1, 0, 3}, {4, 0, 5}}},
    {"run from the left edge", {"##..."}, {{0, 0, 2}}},
    {"a shape over rows",
     {"..#..", ".###.", "#####", ".....", "#...#"},
     {{2, 0, 3}, {1, 1, 4}, {0, 2, 5}, {0, 4, 1}, {4, 4, 5}}},
    {"one channel off is opaque", {".b."}, {{1, 0, 2}}},
    {"no rows", {}, {}},
};

TEST(RegionRuns, OneRectanglePerRunOfOpaquePixels) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::size_t stride = 0;
    const std::vector<std::uint8_t> bytes = Picture(c.rows, stride);
    const PixelRows picture{bytes.data(), c.rows.empty() ? 0 : static_cast<int>(c.rows[0].size()),
                            static_cast<int>(c.rows.size()), stride};
    EXPECT_EQ(OpaqueRuns(picture, kMagenta), c.runs);
  }
}

}  // namespace
}  // namespace kvl::skins
