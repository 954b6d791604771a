#include "demo/title_cards.h"

namespace velquint {

void LoadTitleFont(GlyphTable& /*glyphs*/, const TitleFontBlock& /*block*/) {}

void DrawLetter(Screen& /*screen*/, const GlyphTable& /*glyphs*/, std::uint16_t /*x*/,
                std::uint16_t /*y*/, char /*letter*/) {}

}  // namespace velquint
