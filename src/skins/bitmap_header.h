// A look at a bitmap file's header before Windows is asked to load it, so that a file that is
// no bitmap, or one far too big for a window, is turned away without allocating anything.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace kvl::skins {

// Enough of the start of a file to hold its headers.
inline constexpr std::size_t kBitmapHeaderBytes = 54;

// Skin pictures above this many pixels a side are refused: no screen shows them whole, and one
// would take hundreds of megabytes.
inline constexpr int kMaxPictureSide = 4096;

struct BitmapSize {
  int Width = 0;
  int Height = 0;  // always positive, whichever way the rows are stored
};

// The size of a Windows bitmap file (BITMAPCOREHEADER or a later info header) from its first
// bytes; nothing when they are not the headers of a bitmap Windows can load.
std::optional<BitmapSize> ReadBitmapSize(std::string_view fileStart);

}  // namespace kvl::skins
