// The palette of the graphics, shared out by ranges: 0..49 the logo, 127..135 the title-card
// letters, 224..255 a grey ramp for the rain, the lightning and the scroller; the rest black.
#pragma once

#include <cstdint>

#include "pc/vga.h"

namespace velquint {

// Palette entries of the logo: a ramp from dark (1) to pale (46), then three dark browns.
inline constexpr std::uint8_t kLogoRampDarkest = 1;
inline constexpr std::uint8_t kLogoRampPalest = 46;
inline constexpr std::uint8_t kLogoShadowBrown = 47;
inline constexpr std::uint8_t kLogoFloorBrown = 48;
inline constexpr std::uint8_t kLogoLitBrown = 49;

const PaletteBuffer& BuiltInScenePalette();

}  // namespace velquint
