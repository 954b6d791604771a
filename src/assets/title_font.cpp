/*
 * Hands out the title font block made from glyph art.
 */
#include "assets/title_font.h"

#include "assets/title_font_art.h"

namespace velquint {

const TitleFontBlock& BuiltInTitleFont() {
  return TitleFontBlockFromArt();
}

}  // namespace velquint
