/*
 * Turns the cells of text memory into a full picture of DAC indexes, cell by cell and scan line by
 * scan line. The refresh number settles one blink phase for the whole picture, the attribute gives
 * the two colours and the font the glyph rows. Nothing is kept between calls.
 */
#include "pc/text_mode_picture.h"

namespace velquint {

void RenderTextModePicture(const TextScreen& cells, const TextFont& font, TextCursor cursor,
                           std::uint64_t refresh,
                           std::span<std::uint8_t, kTextPicturePixels> pixels) {
  const bool phaseOn = BlinkPhaseOn(refresh);
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell cell = cells[row * kTextColumns + column];
      // The mask keeps the blink bit out of the colour: attribute 9Eh takes palette entry 1 here
      // and entry 14 for the foreground.
      const std::uint8_t background = kTextAttributePalette[(cell.attribute >> 4) & 0x07];
      const bool hidden = (cell.attribute & 0x80) != 0 && !phaseOn;
      const std::uint8_t foreground =
          hidden ? background : kTextAttributePalette[cell.attribute & 0x0F];
      const bool lineGraphics =
          cell.character >= kLineGraphicsFirst && cell.character <= kLineGraphicsLast;
      const bool cursorHere = phaseOn && row == cursor.row && column == cursor.column;
      const std::uint8_t* glyph = &font[cell.character * kTextCellHeight];
      for (int line = 0; line < kTextCellHeight; ++line) {
        std::uint8_t* out =
            &pixels[(row * kTextCellHeight + line) * kTextPictureWidth + column * kTextCellWidth];
        if (cursorHere && line >= kCursorFirstScanLine && line <= kCursorLastScanLine) {
          // The cursor's colour is the cell's foreground, blinking text or not.
          const std::uint8_t cursorColour = kTextAttributePalette[cell.attribute & 0x0F];
          for (int x = 0; x < kTextCellWidth; ++x) out[x] = cursorColour;
          continue;
        }
        const std::uint8_t bits = glyph[line];
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) != 0 ? foreground : background;
        out[8] = lineGraphics && (bits & 0x01) != 0 ? foreground : background;
      }
    }
  }
}

}  // namespace velquint
