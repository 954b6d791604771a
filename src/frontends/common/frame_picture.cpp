#include "frontends/common/frame_picture.h"

#include <algorithm>

namespace velquint {

std::array<std::uint32_t, kPaletteEntries> DacColours(const PaletteBuffer& dac,
                                                      std::uint32_t alpha) {
  std::array<std::uint32_t, kPaletteEntries> colours{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    colours[static_cast<std::size_t>(i)] =
        alpha | static_cast<std::uint32_t>(DacChannelTo8Bit(dac[i * 3])) << 16 |
        static_cast<std::uint32_t>(DacChannelTo8Bit(dac[i * 3 + 1])) << 8 |
        DacChannelTo8Bit(dac[i * 3 + 2]);
  }
  return colours;
}

void RenderFramePicture(const Vga& vga, std::uint64_t refresh, FramePicture& picture) {
  if (vga.mode == kGraphicsMode) {
    picture.width = kScreenWidth;
    picture.height = kScreenHeight;
    std::copy(vga.screen.begin(), vga.screen.end(), picture.pixels.begin());
  } else {
    picture.width = kTextPictureWidth;
    picture.height = kTextPictureHeight;
    RenderTextModePicture(vga.text, RomFont8x16(), {vga.cursorRow, vga.cursorColumn}, refresh,
                          picture.pixels);
  }
}

}  // namespace velquint
