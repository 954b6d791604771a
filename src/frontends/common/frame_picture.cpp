/*
 * Takes a frame from the VGA as DAC indexes, as colours or as raw bytes. RenderFramePicture fills
 * a FramePicture with indexes, and ColourPicture sends them through a table made from the DAC. The
 * indexes hold no colours, so SameFramePicture does not notice a change of the DAC alone.
 * WriteRawFrame reads the VGA directly and needs no picture.
 */
#include "frontends/common/frame_picture.h"

#include <algorithm>
#include <bit>

namespace velquint {

namespace {

constexpr std::uint32_t kOpaque = 0xFF;

// Red, green and blue as one word of `layout`.
std::uint32_t PixelWord(std::uint32_t r, std::uint32_t g, std::uint32_t b, PixelLayout layout) {
  switch (layout) {
    case PixelLayout::kArgb:
      return kOpaque << 24 | r << 16 | g << 8 | b;
    case PixelLayout::kRgb:
      return r << 16 | g << 8 | b;
    case PixelLayout::kRgba:
      // The word's bytes lie in memory in the machine's order.
      return std::endian::native == std::endian::little ? kOpaque << 24 | b << 16 | g << 8 | r
                                                        : r << 24 | g << 16 | b << 8 | kOpaque;
  }
  return 0;
}

}  // namespace

DacColourTable DacColours(const PaletteBuffer& dac, PixelLayout layout) {
  DacColourTable colours{};
  for (int i = 0; i < kPaletteEntries; ++i) {
    // Each entry is three bytes, red, green and blue: entry 2 starts at byte 6.
    colours[static_cast<std::size_t>(i)] =
        PixelWord(DacChannelTo8Bit(dac[i * 3]), DacChannelTo8Bit(dac[i * 3 + 1]),
                  DacChannelTo8Bit(dac[i * 3 + 2]), layout);
  }
  return colours;
}

void ColourArea(std::span<const std::uint8_t> indexes, int width, PictureRect area,
                const DacColourTable& colours, std::span<std::uint32_t> out, std::size_t pitch) {
  const auto columns = static_cast<std::size_t>(area.width);
  for (int y = area.y; y < area.y + area.height; ++y) {
    // The area keeps its coordinates in both buffers. For x 8, y 2, a width of 320 and a pitch of
    // 400, reading starts at 648 and writing at 808; words of `out` outside the area stay as they
    // were.
    const std::size_t from = static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                             static_cast<std::size_t>(area.x);
    const std::size_t to = static_cast<std::size_t>(y) * pitch + static_cast<std::size_t>(area.x);
    const auto row = indexes.subspan(from, columns);
    std::transform(row.begin(), row.end(), out.begin() + static_cast<std::ptrdiff_t>(to),
                   [&](std::uint8_t index) { return colours[index]; });
  }
}

void ColourPicture(const FramePicture& picture, const PaletteBuffer& dac, PixelLayout layout,
                   std::span<std::uint32_t> out, std::size_t pitch) {
  ColourArea(picture.pixels, picture.width, {0, 0, picture.width, picture.height},
             DacColours(dac, layout), out, pitch);
}

void RenderFramePicture(const Vga& vga, std::uint64_t refresh, FramePicture& picture) {
  if (vga.mode == kGraphicsMode) {
    picture.width = kScreenWidth;
    picture.height = kScreenHeight;
    // The buffer has room for the larger text picture, so the pixels after the first 64000 keep
    // old contents here; readers must go by width and height.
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
  // `at` moves on through each part, so its distance from the start is the frame's length: 1 + 768
  // + 64000 = 64769 bytes in mode 13h.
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
  // The sizes are compared first, so the count taken from `a` holds for `b` too, and stale pixels
  // beyond it are not compared.
  return a.width == b.width && a.height == b.height &&
         std::equal(a.pixels.begin(), a.pixels.begin() + pixels, b.pixels.begin());
}

}  // namespace velquint
