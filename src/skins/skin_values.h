// The value syntax of skin.ini: numbers, colours and rectangles as the skin author writes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kvl::skins {

// Values are read through a 255-byte buffer, so only their first 254 characters count.
inline constexpr std::size_t kMaxValueLength = 254;

struct Rgb {
  std::uint8_t Red = 0;
  std::uint8_t Green = 0;
  std::uint8_t Blue = 0;

  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// Left, top, width and height in picture pixels.
struct SkinRect {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;

  // A control at a rectangle with no area is hidden, not shown empty.
  bool Visible() const { return Width > 0 && Height > 0; }
  friend bool operator==(const SkinRect&, const SkinRect&) = default;
};

// Leading blanks and a sign, then the digits up to the first other character; no digits is 0.
// Numbers past the int range stop at its ends.
int ParseNumber(std::string_view text);

// "red,green,blue", each number taken modulo 256. A missing ',' leaves its field 0 and hands the
// rest to the next field, so "10,20" is red 10, green 0, blue 20 and "10" is blue 10.
Rgb ParseColor(std::string_view text);

// "left,top,width,height", cut like a colour: "10,10,100" has width 0 and height 100.
SkinRect ParseRect(std::string_view text);

// For the keys where "no" means "not given" (exactly, so "No" is a real font name).
inline bool IsNo(std::string_view value) {
  return value == "no";
}

}  // namespace kvl::skins
