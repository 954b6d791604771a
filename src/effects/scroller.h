// The wobbling vertical scroller: 8x8 BIOS glyphs climbing the right edge, each screen row
// shifted sideways by a fixed sine offset, coloured by row through the grey ramp.
#pragma once

#include <array>
#include <cstdint>

#include "assets/scene_palette.h"
#include "pc/vga.h"

namespace velquint {

// Column rows 200..320 lie below the screen; new glyph rows enter at the last one.
inline constexpr int kScrollColumnRows = 321;
inline constexpr int kWobbleEntries = 256;
inline constexpr int kScrollerLeftX = 286;
inline constexpr std::uint8_t kScrollerFirstColour = kGreyRampFirst;
inline constexpr int kScrollerRowsPerShade = 7;

struct ScrollerState {
  std::uint16_t scrollTextIndex = 1;
  std::array<std::uint8_t, kScrollColumnRows> scrollColumn{};
  std::array<std::int16_t, kWobbleEntries> wobbleTable{};
  const std::uint8_t* scrollerFont = nullptr;  // 256 glyphs of 8 rows; none: blank glyphs
};

void BuildWobbleTable(ScrollerState& scroller);
// Takes the BIOS's 8x8 graphics font; the graphics mode must be set.
void FetchScrollerFont(ScrollerState& scroller);
// Feeds the next character of the scroll text in at the bottom, a glyph row at a time, and
// redraws the band after each row: the text climbs by one character.
void ScrollerStep(ScrollerState& scroller, Screen& screen);

}  // namespace velquint
