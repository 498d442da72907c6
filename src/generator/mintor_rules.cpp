/*
 * Ties the limits of Mintor's number boxes together: each handler reads one box's position and
 * makes it a limit of the boxes tied to it. A class's maximum box takes its minimum's position as
 * its lower limit, and every class maximum is capped by the length in use. RestoreBoxes and
 * OptionsFromBoxes move options into and out of the boxes, and CallerArgument parses the start
 * argument.
 */
#include "generator/mintor_rules.h"

#include <charconv>

namespace kvl::generator {
namespace {

void SetClassMaxLimits(const MintorBoxes& boxes, std::int32_t max) {
  for (NumberBox* box : boxes.classMax) box->SetMax(max);
}

}  // namespace

void LengthModeChosen(const MintorBoxes& boxes, bool fixedLength) {
  // In range mode the cap is the range's upper bound, not the fixed length: with length 8 and
  // range 6..12, range mode allows up to 12 characters per class.
  SetClassMaxLimits(boxes, fixedLength ? boxes.length->Position() : boxes.rangeMax->Position());
}

void ClassMinChanged(const MintorBoxes& boxes, int cls) {
  boxes.classMax[cls]->SetMin(boxes.classMin[cls]->Position());
}

void ClassMaxChanged(const MintorBoxes& boxes, int cls) {
  boxes.classMin[cls]->SetMax(boxes.classMax[cls]->Position());
}

void LengthChanged(const MintorBoxes& boxes) {
  SetClassMaxLimits(boxes, boxes.length->Position());
}

void RangeMinChanged(const MintorBoxes& boxes) {
  boxes.rangeMax->SetMin(boxes.rangeMin->Position());
}

void RangeMaxChanged(const MintorBoxes& boxes) {
  boxes.rangeMin->SetMax(boxes.rangeMax->Position());
  SetClassMaxLimits(boxes, boxes.rangeMax->Position());
}

void RestoreBoxes(const MintorBoxes& boxes, const GeneratorSettings& settings) {
  boxes.length->SetPosition(settings.length);
  boxes.rangeMin->SetPosition(settings.lengthMin);
  boxes.rangeMax->SetPosition(settings.lengthMax);
  // Fixed mode keeps the class maxima's start limit of 8 here; the window applies the length cap
  // afterwards.
  if (!settings.fixedLength) LengthModeChosen(boxes, false);
  for (int c = 0; c < kClassCount; ++c) {
    boxes.classMin[c]->SetPosition(settings.classes[c].min);
    boxes.classMax[c]->SetPosition(settings.classes[c].max);
  }
}

GeneratorSettings OptionsFromBoxes(const MintorBoxes& boxes,
                                   const std::array<bool, kClassCount>& enabled, bool fixedLength) {
  GeneratorSettings s;
  for (int c = 0; c < kClassCount; ++c) {
    s.classes[c] = {enabled[c], boxes.classMin[c]->Position(), boxes.classMax[c]->Position()};
  }
  s.fixedLength = fixedLength;
  s.length = boxes.length->Position();
  s.lengthMin = boxes.rangeMin->Position();
  s.lengthMax = boxes.rangeMax->Position();
  return s;
}

std::uint64_t CallerArgument(const std::vector<std::string>& args) {
  if (args.size() != 1 || args[0].empty()) return 0;
  const std::string& text = args[0];
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Rejects trailing characters and values too large for 64 bits: "123x" stops at the x, so the
  // result is 0.
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

}  // namespace kvl::generator
