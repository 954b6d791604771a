#include "demo/title_cards.h"

#include <cstddef>
#include <cstring>

#include "assets/scene_palette.h"

namespace velquint {
namespace {

constexpr std::array<TitleCard, kTitleCardCount> kTitleCards = {{
    {"GET READY", 65},
    {"FOR", 115},
    {"VELDAR QUINT", 35},
}};

}  // namespace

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
               static_cast<std::uint8_t>(glyph[row][column] + kLetterShadeBase));
    }
  }
}

const std::array<TitleCard, kTitleCardCount>& TitleCards() {
  return kTitleCards;
}

void DrawTitleCard(Screen& screen, const GlyphTable& glyphs, const TitleCard& card) {
  for (std::size_t i = 0; i < card.text.size(); ++i) {
    if (card.text[i] == ' ') continue;
    const auto x = static_cast<std::uint16_t>(card.firstX + i * kTitleGlyphWidth);
    DrawLetter(screen, glyphs, x, kTitleCardY, card.text[i]);
  }
}

}  // namespace velquint
