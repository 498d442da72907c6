// The window's outline: the opaque pixels of the skin picture as one-pixel-high rectangles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "skins/skin_values.h"

namespace kvl::skins {

// A run of opaque pixels on one row: columns Left up to (not including) Right of row Top.
struct PixelRun {
  int Left = 0;
  int Top = 0;
  int Right = 0;

  friend bool operator==(const PixelRun&, const PixelRun&) = default;
};

// A 24-bit picture as Windows hands it out: rows top to bottom, stride bytes apart, each pixel
// as blue, green, red.
struct PixelRows {
  const std::uint8_t* Bytes = nullptr;
  int Width = 0;
  int Height = 0;
  std::size_t Stride = 0;
};

// Every run of pixels whose colour differs from transparent, row by row, left to right. An empty
// list means no opaque pixel: the window keeps its plain rectangle.
std::vector<PixelRun> OpaqueRuns(const PixelRows& picture, Rgb transparent);

}  // namespace kvl::skins
