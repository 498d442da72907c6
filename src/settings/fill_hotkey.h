// The fill hotkey as stored (Keys\FillSys, Keys\FillMain) and the one rule every hotkey obeys,
// whether typed into the Options box or read from the registry.
#pragma once

#include <cstdint>

namespace kvl {

// The modifier bits of Keys\FillSys.
inline constexpr std::uint16_t kFillAlt = 1, kFillCtrl = 2, kFillShift = 4;

// The modifiers a hotkey of key fillMain is registered with. Without Ctrl or Alt it would take its
// key from every program, so such a hotkey becomes Ctrl+Alt and the key (as the Options box makes
// of a key typed alone or with Shift).
constexpr std::uint16_t RequiredFillModifiers(std::uint16_t fillSys, std::uint16_t fillMain) {
  if (fillMain != 0 && (fillSys & (kFillAlt | kFillCtrl)) == 0) return kFillAlt | kFillCtrl;
  return fillSys;
}

}  // namespace kvl
