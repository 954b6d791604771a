// What the VGA shows, as DAC indexes per pixel: 320x200 in mode 13h, 720x400 in text mode.
// The front ends turn the indexes into colours through the DAC themselves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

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

// A frame as raw bytes, the capture's raw format: the mode, the DAC's 768 bytes, then the Screen
// in mode 13h or the text cells (character, attribute) in text mode.
inline constexpr std::size_t kRawGraphicsFrameBytes = 1 + kPaletteBytes + kScreenBytes;
inline constexpr std::size_t kRawTextFrameBytes = 1 + kPaletteBytes + 2 * kTextColumns * kTextRows;
// Writes the frame into `out` (at least kRawGraphicsFrameBytes) and returns its length.
std::size_t WriteRawFrame(const Vga& vga, std::span<std::uint8_t, kRawGraphicsFrameBytes> out);

// True when both pictures have the same size and pixels.
bool SameFramePicture(const FramePicture& a, const FramePicture& b);

}  // namespace velquint
