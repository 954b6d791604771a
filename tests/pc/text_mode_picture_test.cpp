/*
 * Checks how a screen of character cells becomes a picture of DAC indexes, and how time turns into
 * a count of screen refreshes. One test recomputes every pixel from cell, font and attribute with
 * its own plain formula, and the others pin chosen pixels to literal values, so a mistake shared
 * by formula and renderer would still show. The refresh count drives the blinking of text and
 * cursor, and a cursor at {-1, -1} keeps it out of the picture.
 */
#include "pc/text_mode_picture.h"

#include <gtest/gtest.h>

#include <memory>

#include "pc/pc.h"

namespace velquint {
namespace {

using Picture = std::array<std::uint8_t, kTextPicturePixels>;

std::uint8_t At(const Picture& picture, int x, int y) {
  return picture[static_cast<std::size_t>(y * kTextPictureWidth + x)];
}

// A font of test patterns: every code's row r is the byte (code + r), except the two codes
// that the cases below draw with a full row 3.
TextFont PatternFont() {
  // The cast keeps the low eight bits, so code 250 at row 10 gives 260 - 256 = 4. Neighbouring
  // codes and rows differ, which makes a wrong cell or row visible.
  TextFont font{};
  for (int code = 0; code < 256; ++code) {
    for (int row = 0; row < kTextCellHeight; ++row) {
      font[code * kTextCellHeight + row] = static_cast<std::uint8_t>(code + row);
    }
  }
  return font;
}

TEST(TextModePicture, EveryPixelIsWhatTheCellFontAndAttributePaletteGive) {
  // Each cell a different code and attribute, blinking ones included.
  TextScreen cells{};
  // The steps 7 and 13 are odd, so the bytes run through all 256 codes and all 256 attributes
  // before repeating, well within the 2000 cells.
  for (int i = 0; i < kTextColumns * kTextRows; ++i) {
    cells[i] = {static_cast<std::uint8_t>(i * 7), static_cast<std::uint8_t>(i * 13 + 5)};
  }
  const TextFont font = PatternFont();
  auto picture = std::make_unique<Picture>();
  // The values sit on both sides of each change of phase: 0 and 15 are on, 16 and 31 are off, and
  // 32 is on again.
  for (const std::uint64_t refresh : {0u, 15u, 16u, 31u, 32u}) {
    const bool on = (refresh / 16) % 2 == 0;
    RenderTextModePicture(cells, font, {-1, -1}, refresh, *picture);
    for (int y = 0; y < kTextPictureHeight; ++y) {
      for (int x = 0; x < kTextPictureWidth; ++x) {
        const TextCell cell = cells[(y / 16) * kTextColumns + x / 9];
        const int bits = font[cell.character * 16 + y % 16];
        // The font has eight columns for a cell nine pixels wide. In the ninth, codes C0h to DFh
        // repeat column 7, and the rest take -1, which means background.
        const int column =
            x % 9 == 8 ? (cell.character >= 0xC0 && cell.character <= 0xDF ? 7 : -1) : x % 9;
        const bool lit = column >= 0 && (bits & (0x80 >> column)) != 0;
        const bool shown = lit && (on || (cell.attribute & 0x80) == 0);
        // Bit 7 of the attribute is the blink flag, so the background has only three bits.
        // Attribute F1h gives background 7, not 15.
        const int colour = shown ? cell.attribute & 0x0F : (cell.attribute >> 4) & 0x07;
        ASSERT_EQ(At(*picture, x, y), kTextAttributePalette[colour])
            << "x " << x << " y " << y << " refresh " << refresh;
      }
    }
  }
}

TEST(TextModePicture, CellsAttributesCursorAndBlinkAtChosenPixels) {
  struct Case {
    const char* what;
    TextCell cell;
    TextCursor cursor;
    std::uint64_t refresh;
    int x;  // within cell (0, 0)
    int y;
    std::uint8_t dacIndex;
  };
  // Row 3 of 'A' and of C4h is all lit; row 0 is dark.
  const Case cases[] = {
      {"lit pixel: light grey", {'A', 0x07}, {-1, -1}, 0, 0, 3, 0x07},
      {"dark pixel: background blue", {'A', 0x17}, {-1, -1}, 0, 0, 0, 0x01},
      {"brown shows entry 20", {'A', 0x06}, {-1, -1}, 0, 4, 3, 0x14},
      {"bright colours show 56..63", {'A', 0x0F}, {-1, -1}, 0, 4, 3, 0x3F},
      {"dark grey is entry 56", {'A', 0x08}, {-1, -1}, 0, 4, 3, 0x38},
      {"ninth column of a letter is background", {'A', 0x4F}, {-1, -1}, 0, 8, 3, 0x04},
      {"ninth column of a line code repeats", {0xC4, 0x4F}, {-1, -1}, 0, 8, 3, 0x3F},
      {"ninth column of a dark line row", {0xC4, 0x4F}, {-1, -1}, 0, 8, 0, 0x04},
      {"blinking text shown in the on phase", {'A', 0x8E}, {-1, -1}, 15, 2, 3, 0x3E},
      {"blinking text hidden in the off phase", {'A', 0x8E}, {-1, -1}, 16, 2, 3, 0x00},
      {"blink bit is not background", {'A', 0xF1}, {-1, -1}, 0, 0, 0, 0x07},
      {"cursor on line 13", {' ', 0x1E}, {0, 0}, 0, 0, 13, 0x3E},
      {"cursor on line 14, ninth column", {' ', 0x1E}, {0, 0}, 0, 8, 14, 0x3E},
      {"no cursor on line 12", {' ', 0x1E}, {0, 0}, 0, 0, 12, 0x01},
      {"no cursor on line 15", {' ', 0x1E}, {0, 0}, 0, 0, 15, 0x01},
      {"cursor off phase", {' ', 0x1E}, {0, 0}, 16, 0, 13, 0x01},
      {"cursor back on", {' ', 0x1E}, {0, 0}, 32, 0, 13, 0x3E},
      {"cursor elsewhere", {' ', 0x1E}, {0, 1}, 0, 0, 13, 0x01},
      {"cursor over blinking text keeps its colour", {' ', 0x9E}, {0, 0}, 0, 0, 13, 0x3E},
  };
  // All other font rows stay zero, so the space used in the cursor cases has no lit pixel and only
  // the cursor can show the foreground.
  TextFont font{};
  font['A' * 16 + 3] = 0xFF;
  font[0xC4 * 16 + 3] = 0xFF;
  auto picture = std::make_unique<Picture>();
  for (const Case& c : cases) {
    TextScreen cells{};
    cells[0] = c.cell;
    RenderTextModePicture(cells, font, c.cursor, c.refresh, *picture);
    EXPECT_EQ(At(*picture, c.x, c.y), c.dacIndex) << c.what;
  }
}

TEST(TextModePicture, CellsSitOnTheirNineBySixteenGrid) {
  TextScreen cells{};
  cells[24 * kTextColumns + 79] = {'A', 0x0F};  // the last cell
  TextFont font{};
  font['A' * 16] = 0x80;       // top-left pixel
  font['A' * 16 + 15] = 0x01;  // bottom row, eighth column
  auto picture = std::make_unique<Picture>();
  RenderTextModePicture(cells, font, {-1, -1}, 0, *picture);
  EXPECT_EQ(At(*picture, 79 * 9, 24 * 16), 0x3F);
  // x is 718, the eighth column of the last cell, and y 399 is its row 15.
  EXPECT_EQ(At(*picture, 79 * 9 + 7, 399), 0x3F);
  // The ninth column stays background although the eighth is lit, because 'A' is not one of the
  // codes that repeat it.
  EXPECT_EQ(At(*picture, 719, 399), 0x00);
  // One pixel to the left belongs to the neighbouring cell, so a grid shifted by one would fail
  // here.
  EXPECT_EQ(At(*picture, 79 * 9 - 1, 24 * 16), 0x00);
}

TEST(TextModePicture, RefreshesFollowTheVgaRate) {
  EXPECT_EQ(RefreshesAt(PcTime{}), 0u);
  EXPECT_EQ(RefreshesAt(Milliseconds(1000)), 70u);
  // Only whole refreshes count: at about 70 a second, 14 ms is 0.98 of one and 15 ms is 1.05.
  EXPECT_EQ(RefreshesAt(Milliseconds(14)), 0u);
  EXPECT_EQ(RefreshesAt(Milliseconds(15)), 1u);
}

}  // namespace
}  // namespace velquint
