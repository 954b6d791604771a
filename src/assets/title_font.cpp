#include "assets/title_font.h"

namespace velquint {

// Header only until the letter drawings land.
const TitleFontBlock& BuiltInTitleFont() {
  static constexpr TitleFontBlock kBlock = {
      'V', 'G', 'A', 'C', 'H', 'A', kTitleGlyphWidth, kTitleGlyphHeight, kTitleFontGlyphs};
  return kBlock;
}

}  // namespace velquint
