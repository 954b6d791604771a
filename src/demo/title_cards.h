// The big shaded letters of the title cards: the working glyph table and one letter cell.
#pragma once

#include <array>
#include <cstdint>

#include "assets/title_font.h"
#include "pc/vga.h"

namespace velquint {

inline constexpr int kTitleLetters = 26;
// Shade s of a glyph is drawn as palette entry s + 127.
inline constexpr std::uint8_t kTitleShadeBase = 127;

// 26 letters of 31 rows of 20 shades, laid out like the font block's glyph data.
using GlyphTable =
    std::array<std::array<std::array<std::uint8_t, kTitleGlyphWidth>, kTitleGlyphHeight>,
               kTitleLetters>;

// Takes the first 26 glyphs; the header is not read.
void LoadTitleFont(GlyphTable& glyphs, const TitleFontBlock& block);
// The whole 20x31 cell of `letter` ('A'..'Z') with its top-left corner at (x, y).
void DrawLetter(Screen& screen, const GlyphTable& glyphs, std::uint16_t x, std::uint16_t y,
                char letter);

}  // namespace velquint
