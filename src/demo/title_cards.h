// The big shaded letters of the title cards: the working glyph table and one letter cell.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "assets/title_font.h"
#include "pc/vga.h"

namespace velquint {

inline constexpr int kTitleLetters = 26;

// 26 letters of 31 rows of 20 shades, laid out like the font block's glyph data.
using GlyphTable =
    std::array<std::array<std::array<std::uint8_t, kTitleGlyphWidth>, kTitleGlyphHeight>,
               kTitleLetters>;

// Takes the first 26 glyphs; the header is not read.
void LoadTitleFont(GlyphTable& glyphs, const TitleFontBlock& block);
// The whole 20x31 cell of `letter` ('A'..'Z') with its top-left corner at (x, y).
void DrawLetter(Screen& screen, const GlyphTable& glyphs, std::uint16_t x, std::uint16_t y,
                char letter);

// A card is a row of touching 20-pixel cells at y = 80; a space is a cell left undrawn.
struct TitleCard {
  std::string_view text;
  std::uint16_t firstX;
};
inline constexpr int kTitleCardCount = 3;
inline constexpr std::uint16_t kTitleCardY = 80;

// "GET READY", "FOR" and "VELDAR QUINT", in the order they are shown.
const std::array<TitleCard, kTitleCardCount>& TitleCards();
void DrawTitleCard(Screen& screen, const GlyphTable& glyphs, const TitleCard& card);

}  // namespace velquint
