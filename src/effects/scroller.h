// The wobbling vertical scroller: 8x8 BIOS glyphs climbing the right edge, each screen row
// shifted sideways by a fixed sine offset, coloured by row through the grey ramp.
#pragma once

#include <array>
#include <cstdint>

#include "pc/vga.h"

namespace velquint {

inline constexpr int kScrollColumnRows = 321;
inline constexpr int kWobbleEntries = 256;

struct ScrollerState {
  std::uint16_t scrollTextIndex = 1;
  std::array<std::uint8_t, kScrollColumnRows> scrollColumn{};
  std::array<std::int16_t, kWobbleEntries> wobbleTable{};
  const std::uint8_t* scrollerFont = nullptr;
};

void BuildWobbleTable(ScrollerState& scroller);
// Takes the BIOS's 8x8 graphics font; the graphics mode must be set.
void FetchScrollerFont(ScrollerState& scroller);
void ScrollerStep(ScrollerState& scroller, Screen& screen);

}  // namespace velquint
