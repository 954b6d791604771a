/*
 * Works out in whole numbers where a picture lies and how large a window or texture is made. Each
 * result depends on the arguments alone, and IntegerRect falls back on AspectRect where no whole
 * multiple fits. Centring halves the spare pixels rounding down, so an odd one goes to the right
 * or bottom.
 */
#include "frontends/common/picture_geometry.h"

#include <algorithm>
#include <cstdint>

namespace velquint {

PictureRect AspectRect(PictureSize output) {
  if (output.width <= 0 || output.height <= 0) return {};
  int width = output.width;
  int height = output.height;
  // Cross-multiplied to stay in integers: 1920x1080 gives 5760 > 4320, so the width becomes 8643 /
  // 6 = 1440 and x 240.
  if (output.width * 3 > output.height * 4) {
    width = (output.height * 8 + 3) / 6;  // height x 4/3, rounded
  } else {
    height = (output.width * 3 + 2) / 4;  // width x 3/4, rounded
  }
  return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

PictureSize InitialWindowSize(PictureSize desktop) {
  const int maxWidth = desktop.width * kDesktopSharePercent / 100;
  const int maxHeight = desktop.height * kDesktopSharePercent / 100;
  // 1920x1080 leaves 1536x864, so min(4, 3) = 3 steps and a window of 960x720.
  const int fitting = std::min(maxWidth / kAspectUnit.width, maxHeight / kAspectUnit.height);
  const int chosen = std::max(fitting, kSmallestWindow.width / kAspectUnit.width);
  return {kAspectUnit.width * chosen, kAspectUnit.height * chosen};
}

PictureSize FitWindowOnScreen(PictureSize asked, PictureSize usable) {
  PictureSize fitted{std::max(asked.width, kSmallestShownWindow.width),
                     std::max(asked.height, kSmallestShownWindow.height)};
  if (usable.width <= 0 || usable.height <= 0) return fitted;
  if (fitted.width <= usable.width && fitted.height <= usable.height) return fitted;
  // The side that overflows most is made to fit, the other in proportion (64-bit: 16384^2).
  const bool widthLimits = static_cast<std::int64_t>(fitted.width) * usable.height >=
                           static_cast<std::int64_t>(fitted.height) * usable.width;
  // 1600x1200 in 1280x1000 compares 1600000 with 1536000: the width limits, and the height becomes
  // 1200 x 1280 / 1600 = 960.
  if (widthLimits) {
    fitted = {usable.width, static_cast<int>(static_cast<std::int64_t>(fitted.height) *
                                             usable.width / fitted.width)};
  } else {
    fitted = {
        static_cast<int>(static_cast<std::int64_t>(fitted.width) * usable.height / fitted.height),
        usable.height};
  }
  // The division can round the short side of a very long shape down to 0.
  return {std::max(fitted.width, 1), std::max(fitted.height, 1)};
}

PictureRect IntegerRect(PictureSize output, PictureSize source) {
  if (source.width <= 0 || source.height <= 0) return AspectRect(output);
  // The smaller factor fits both ways: 320x200 in 1920x1080 gives min(6, 5) = 5, so 1600x1000 at
  // 160, 40.
  const int factor = std::min(output.width / source.width, output.height / source.height);
  if (factor < 1) return AspectRect(output);
  const int width = source.width * factor;
  const int height = source.height * factor;
  return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

PictureSize GpuPrescaleSize(PictureSize source, PictureSize picture, PictureSize display,
                            PictureSize maxTexture) {
  if (source.width <= 0 || source.height <= 0) return source;
  const auto axis = [](int size, int cover, int displayed, int maxTextureSize) {
    if (displayed > 0) cover = std::min(cover, displayed);
    // Rounded up, so the texture covers the picture; each axis has its own factor. 320x200 shown
    // at 1440x1080 takes 5 across and 6 down: 1600x1200.
    int factor = std::max(1, (cover + size - 1) / size);
    if (maxTextureSize > 0) factor = std::min(factor, std::max(1, maxTextureSize / size));
    return size * factor;
  };
  return {axis(source.width, picture.width, display.width, maxTexture.width),
          axis(source.height, picture.height, display.height, maxTexture.height)};
}

}  // namespace velquint
