// What the VGA shows, as DAC indexes per pixel: 320x200 in mode 13h, 720x400 in text mode.
// The front ends turn the indexes into colours through the DAC themselves.
#pragma once

#include <array>
#include <cstdint>

#include "pc/text_mode_picture.h"
#include "pc/vga.h"

namespace velquint {

struct FramePicture {
  int width = 0;
  int height = 0;
  std::array<std::uint8_t, kTextPicturePixels> pixels{};
};

// The DAC's 256 entries as 0xRRGGBB words (channels scaled to 8 bits), with `alpha` in the top
// byte.
std::array<std::uint32_t, kPaletteEntries> DacColours(const PaletteBuffer& dac,
                                                      std::uint32_t alpha = 0);

// `refresh` counts display refreshes at 70 Hz: the cursor and blinking text follow it.
void RenderFramePicture(const Vga& vga, std::uint64_t refresh, FramePicture& picture);

}  // namespace velquint
