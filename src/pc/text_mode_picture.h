// The text mode as the VGA draws it: 80x25 cells of 9x16 pixels, 720x400 in all.
//
// Each cell is a glyph of the 8x16 font in its attribute's foreground colour over its background
// colour; the ninth pixel column repeats the eighth for the line-drawing codes C0h..DFh (so
// horizontal lines join up) and is background for every other code. Attribute bits 0..3 are the
// foreground, 4..6 the background, bit 7 blinks: in the off phase the foreground is drawn as
// background. Both colours go through the attribute controller's palette to a DAC entry, so the
// picture holds DAC indexes and a palette change shows at once. The cursor is an underline on
// scan lines 13 and 14 of its cell in the cell's foreground colour. Cursor and blinking text
// both turn over every 16 refreshes at 70 Hz.
#pragma once

#include <cstdint>
#include <span>

#include "pc/pc_time.h"
#include "pc/rom_fonts.h"
#include "pc/vga.h"

namespace velquint {

inline constexpr int kTextCellWidth = 9;
inline constexpr int kTextCellHeight = 16;
inline constexpr int kTextPictureWidth = kTextColumns * kTextCellWidth;
inline constexpr int kTextPictureHeight = kTextRows * kTextCellHeight;
inline constexpr int kTextPicturePixels = kTextPictureWidth * kTextPictureHeight;

inline constexpr int kCursorFirstScanLine = 13;
inline constexpr int kCursorLastScanLine = 14;
inline constexpr std::uint64_t kBlinkPhaseRefreshes = 16;

// The codes whose ninth column repeats the eighth.
inline constexpr std::uint8_t kLineGraphicsFirst = 0xC0;
inline constexpr std::uint8_t kLineGraphicsLast = 0xDF;

using TextFont = std::array<std::uint8_t, kFont8x16Bytes>;

// Where the cursor stands; a position off the screen shows none.
struct TextCursor {
  int row = 0;
  int column = 0;
};

// True in the refreshes in which the cursor and blinking text are shown.
constexpr bool BlinkPhaseOn(std::uint64_t refresh) {
  return (refresh / kBlinkPhaseRefreshes) % 2 == 0;
}

// The DAC index of every pixel, rows of 720 from the top.
void RenderTextModePicture(const TextScreen& cells, const TextFont& font, TextCursor cursor,
                           std::uint64_t refresh,
                           std::span<std::uint8_t, kTextPicturePixels> pixels);

}  // namespace velquint
