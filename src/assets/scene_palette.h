// The palette of the graphics, shared out by ranges: 0..49 the logo, 127..135 the title-card
// letters, 224..255 a grey ramp for the rain, the lightning and the scroller; the rest black.
#pragma once

#include "pc/vga.h"

namespace velquint {

const PaletteBuffer& BuiltInScenePalette();

}  // namespace velquint
