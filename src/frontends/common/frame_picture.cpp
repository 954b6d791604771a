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

std::size_t WriteRawFrame(const Vga& vga, std::span<std::uint8_t, kRawGraphicsFrameBytes> out) {
  out[0] = vga.mode;
  auto at = std::copy(vga.dac.entries.begin(), vga.dac.entries.end(), out.begin() + 1);
  if (vga.mode == kGraphicsMode) {
    at = std::copy(vga.screen.begin(), vga.screen.end(), at);
  } else {
    for (const TextCell& cell : vga.text) {
      *at++ = cell.character;
      *at++ = cell.attribute;
    }
  }
  return static_cast<std::size_t>(at - out.begin());
}

bool SameFramePicture(const FramePicture& a, const FramePicture& b) {
  const auto pixels = static_cast<std::ptrdiff_t>(a.width) * a.height;
  return a.width == b.width && a.height == b.height &&
         std::equal(a.pixels.begin(), a.pixels.begin() + pixels, b.pixels.begin());
}

}  // namespace velquint
