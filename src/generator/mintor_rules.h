// The rules of Mintor's window, over its number boxes: the limits they start with, the limits
// that follow the user's moves, restoring stored options under those limits, and the start
// argument. The window only wires its controls to these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "generator/password_generator.h"
#include "win/number_box_rule.h"

namespace kvl::generator {

struct BoxStart {
  std::int32_t min;
  std::int32_t max;
  std::int32_t position;
};

inline constexpr BoxStart kClassMinStart{0, 8, 0};
inline constexpr BoxStart kClassMaxStart{0, 8, 8};
inline constexpr BoxStart kLengthStart{1, kMaxCount, 8};
inline constexpr BoxStart kRangeMinStart{1, 10, 6};
inline constexpr BoxStart kRangeMaxStart{6, kMaxCount, 10};

// The window's number boxes: per class its minimum and maximum, the fixed length, and the two
// bounds of the length range.
struct MintorBoxes {
  std::array<NumberBox*, kClassCount> classMin;
  std::array<NumberBox*, kClassCount> classMax;
  NumberBox* length;
  NumberBox* rangeMin;
  NumberBox* rangeMax;
};

// The user chose a length mode: no class may have more characters than the length allows.
void LengthModeChosen(const MintorBoxes& boxes, bool fixedLength);

// The user moved a box; the limits of the boxes tied to it follow.
void ClassMinChanged(const MintorBoxes& boxes, int cls);
void ClassMaxChanged(const MintorBoxes& boxes, int cls);
void LengthChanged(const MintorBoxes& boxes);
void RangeMinChanged(const MintorBoxes& boxes);
void RangeMaxChanged(const MintorBoxes& boxes);

// Puts stored options into boxes that hold their start limits, in the order the window is built:
// the length boxes, the length mode (range mode applies its limits at once), then each class's
// minimum and maximum. A value outside the limits of that moment is not restored, so the box
// keeps its start value: that is how stored values out of range fall back.
void RestoreBoxes(const MintorBoxes& boxes, const GeneratorSettings& settings);

// The options as the boxes, the class switches and the length mode show them.
GeneratorSettings OptionsFromBoxes(const MintorBoxes& boxes,
                                   const std::array<bool, kClassCount>& enabled, bool fixedLength);

// The window handle a caller passed as the only start argument, in decimal; 0 when there is not
// exactly one argument or it is not wholly a decimal number.
std::uint64_t CallerArgument(const std::vector<std::string>& args);

}  // namespace kvl::generator
