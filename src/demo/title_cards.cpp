#include "demo/title_cards.h"

#include <cstddef>
#include <cstring>

namespace velquint {

void LoadTitleFont(GlyphTable& glyphs, const TitleFontBlock& block) {
  // The letters' layout is fixed in the program: the header is skipped, not checked.
  static_assert(sizeof(GlyphTable) == kTitleLetters * kTitleGlyphBytes);
  static_assert(kTitleFontHeaderBytes + sizeof(GlyphTable) <= sizeof(TitleFontBlock));
  std::memcpy(glyphs.data(), block.data() + kTitleFontHeaderBytes, sizeof(GlyphTable));
}

void DrawLetter(Screen& screen, const GlyphTable& glyphs, std::uint16_t x, std::uint16_t y,
                char letter) {
  // The program only draws 'A'..'Z'; anything else draws nothing rather than reading past the
  // table.
  if (letter < 'A' || letter > 'Z') return;
  const auto& glyph = glyphs[static_cast<std::size_t>(letter - 'A')];
  for (int row = 0; row < kTitleGlyphHeight; ++row) {
    for (int column = 0; column < kTitleGlyphWidth; ++column) {
      PutPixel(screen, static_cast<std::uint16_t>(x + column), static_cast<std::uint16_t>(y + row),
               static_cast<std::uint8_t>(glyph[row][column] + kTitleShadeBase));
    }
  }
}

}  // namespace velquint
