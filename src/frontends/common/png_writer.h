// PNG files: indexed frames (the DAC becomes the PLTE chunk, scaled to 8 bits a channel) and
// true-colour screenshots and icons. Frames and screenshots say the shape of their pixels in a
// pHYs chunk, so that a viewer shows them at the 4:3 of the screen they were made for.
#pragma once

#include <cstdint>
#include <filesystem>
#include <numeric>
#include <string>

#include "pc/vga.h"

namespace velquint {

// The shape of a pixel as the pHYs chunk keeps it: pixels per unit across and per unit down, with
// no unit named. {6, 5} is a pixel 5/6 as wide as it is high.
struct PixelAspect {
  std::uint32_t across = 1;
  std::uint32_t down = 1;
  friend bool operator==(const PixelAspect&, const PixelAspect&) = default;
};
inline constexpr PixelAspect kSquarePixels{1, 1};

// The pixel of a width x height picture shown at 4:3, as a VGA monitor showed every mode: 6:5 for
// mode 13h's 320x200 (and for art drawn in its pixels, however often each is repeated), 27:20 for
// the text mode's 720x400, square for 1280x960. In lowest terms. A pixel's width over its height
// is (4/3) / (width/height), so across : down is 3 width : 4 height.
constexpr PixelAspect PixelAspectAt4x3(int width, int height) {
  if (width <= 0 || height <= 0) return kSquarePixels;
  const auto across = static_cast<std::uint32_t>(width) * 3;
  const auto down = static_cast<std::uint32_t>(height) * 4;
  const std::uint32_t common = std::gcd(across, down);
  return {across / common, down / common};
}
// A mode 13h pixel.
inline constexpr PixelAspect kGraphicsModePixels = PixelAspectAt4x3(kScreenWidth, kScreenHeight);

// Fast compression: captures write thousands of frames.
bool WriteIndexedPng(const std::filesystem::path& path, int width, int height,
                     const std::uint8_t* indexes, const PaletteBuffer& dac, PixelAspect aspect,
                     std::string& error);

// A true-colour PNG of 0xRRGGBB pixels, rows from the top (screenshots), as a new file only: an
// existing one at `path` is left as it is and the write fails with errno EEXIST.
bool WriteRgbPng(const std::filesystem::path& path, int width, int height,
                 const std::uint32_t* pixels, PixelAspect aspect, std::string& error);

// A PNG with transparency of 0xAARRGGBB pixels, not premultiplied, rows from the top (icons),
// without a pHYs chunk: an icon's pixels are square wherever it is shown.
bool WriteArgbPng(const std::filesystem::path& path, int width, int height,
                  const std::uint32_t* pixels, std::string& error);

}  // namespace velquint
