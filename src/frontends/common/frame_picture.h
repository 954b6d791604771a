// What the VGA shows, as DAC indexes per pixel: 320x200 in mode 13h, 720x400 in text mode, and
// the one way the front ends turn the indexes into colours through the DAC.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "frontends/common/picture_geometry.h"
#include "pc/text_mode_picture.h"
#include "pc/vga.h"

namespace velquint {

struct FramePicture {
  int width = 0;
  int height = 0;
  std::array<std::uint8_t, kTextPicturePixels> pixels{};  // the first width x height are shown

  PictureSize size() const { return {width, height}; }
  std::span<const std::uint8_t> shown() const {
    return std::span(pixels).first(static_cast<std::size_t>(width) *
                                   static_cast<std::size_t>(height));
  }
};

// How a pixel's colour is written, one 32-bit word a pixel: kArgb is 0xFFRRGGBB (SDL's ARGB8888
// textures), kRgb 0x00RRGGBB (the scaler's, the window surface's and the lossless video's), kRgba
// the bytes R, G, B, 255 in memory order (a canvas's ImageData).
enum class PixelLayout { kArgb, kRgb, kRgba };

using DacColourTable = std::array<std::uint32_t, kPaletteEntries>;

// The DAC's 256 entries in `layout`, channels scaled to 8 bits.
DacColourTable DacColours(const PaletteBuffer& dac, PixelLayout layout = PixelLayout::kRgb);

// The pixels of `area` of `indexes` (a picture `width` pixels wide) through `colours` into `out`,
// each at its own place, rows `pitch` pixels apart.
void ColourArea(std::span<const std::uint8_t> indexes, int width, PictureRect area,
                const DacColourTable& colours, std::span<std::uint32_t> out, std::size_t pitch);
// The whole picture through `dac` in `layout` into `out`, rows `pitch` pixels apart.
void ColourPicture(const FramePicture& picture, const PaletteBuffer& dac, PixelLayout layout,
                   std::span<std::uint32_t> out, std::size_t pitch);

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
