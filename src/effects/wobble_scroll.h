#pragma once
// The wobbling scroller: a column of 8x8 glyph rows that climbs the right edge
// of the screen, each screen row pushed sideways by a fixed sine offset.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pc/vga.h"

constexpr size_t kScrollColumnRows = 321;  // rows 200..320 wait below the screen
constexpr size_t kWobbleTableEntries = 256;
constexpr int kScrollerLeftX = 286;
constexpr int kScrollerRowsShown = 200;
constexpr uint8_t kScrollerFirstColour = 224;
constexpr int kScrollerRowsPerShade = 7;
constexpr int kScrollerGlyphRows = 8;

using ScrollColumn = std::array<uint8_t, kScrollColumnRows>;
using WobbleTable = std::array<int16_t, kWobbleTableEntries>;

struct ScrollerState {
  std::span<const uint8_t> scrollText;  // length byte, then the characters
  std::span<const uint8_t> scrollerFont;  // 256 glyphs of 8 bytes, top row first
  uint16_t scrollTextIndex = 1;
  ScrollColumn scrollColumn{};
  WobbleTable wobbleTable{};
};

void BuildWobbleTable(WobbleTable& table);

// Feeds the next character of the text in at the bottom, one glyph row per
// sub-step, redrawing the band after each.
void ScrollerStep(ScrollerState& state, Screen& screen);
