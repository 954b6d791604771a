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
inline constexpr std::uint8_t kLogoLastEntry = kLogoLitBrown;

// The title-card letters: shade s (0..6) of a glyph is drawn as entry s + 127, so the lit
// shades take entries 128..134 and the letters' fades cover 128..135.
inline constexpr std::uint8_t kLetterShadeBase = 127;
inline constexpr std::uint8_t kLetterFirstEntry = kLetterShadeBase + 1;
inline constexpr std::uint8_t kLetterLastEntry = 135;

// The grey ramp from white (224) to black (255): the rain's colours, the lightning (its first
// entry) and the scroller's rows.
inline constexpr std::uint8_t kGreyRampFirst = 224;
inline constexpr std::uint8_t kGreyRampLast = 255;
inline constexpr int kGreyRampEntries = kGreyRampLast - kGreyRampFirst + 1;

const PaletteBuffer& BuiltInScenePalette();

}  // namespace velquint
