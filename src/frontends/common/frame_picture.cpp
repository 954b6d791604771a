#include "frontends/common/frame_picture.h"

#include <algorithm>

namespace velquint {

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
