/*
 * Scans each row, skips transparent pixels and records each unbroken stretch of other pixels as a
 * run: a row T O O T O gives runs 1 to 3 and 4 to 5.
 */
#include "skins/region_runs.h"

namespace kvl::skins {

std::vector<PixelRun> OpaqueRuns(const PixelRows& picture, Rgb transparent) {
  std::vector<PixelRun> runs;
  for (int y = 0; y < picture.Height; ++y) {
    const std::uint8_t* row = picture.Bytes + static_cast<std::size_t>(y) * picture.Stride;
    const auto opaque = [&](int x) {
      const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
      return p[0] != transparent.Blue || p[1] != transparent.Green || p[2] != transparent.Red;
    };
    int x = 0;
    while (x < picture.Width) {
      while (x < picture.Width && !opaque(x)) ++x;
      if (x == picture.Width) break;
      const int left = x;
      while (x < picture.Width && opaque(x)) ++x;
      runs.push_back({left, y, x});
    }
  }
  return runs;
}

}  // namespace kvl::skins
