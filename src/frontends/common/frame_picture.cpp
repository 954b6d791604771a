#include "frontends/common/frame_picture.h"

#include <algorithm>

namespace velquint {
namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

// Until the ROM font lands, text cells show their background colour only.
void RenderTextCells(const Vga& vga, FramePicture& picture) {
  for (int row = 0; row < kTextRows; ++row) {
    for (int column = 0; column < kTextColumns; ++column) {
      const TextCell cell = vga.text[row * kTextColumns + column];
      const std::uint8_t background = kTextAttributePalette[(cell.attribute >> 4) & 0x07];
      for (int y = 0; y < kCellHeight; ++y) {
        auto* line =
            &picture.pixels[(row * kCellHeight + y) * kTextPictureWidth + column * kCellWidth];
        std::fill(line, line + kCellWidth, background);
      }
    }
  }
}

}  // namespace

void RenderFramePicture(const Vga& vga, std::uint64_t /*refresh*/, FramePicture& picture) {
  if (vga.mode == kGraphicsMode) {
    picture.width = kScreenWidth;
    picture.height = kScreenHeight;
    std::copy(vga.screen.begin(), vga.screen.end(), picture.pixels.begin());
  } else {
    picture.width = kTextPictureWidth;
    picture.height = kTextPictureHeight;
    RenderTextCells(vga, picture);
  }
}

}  // namespace velquint
