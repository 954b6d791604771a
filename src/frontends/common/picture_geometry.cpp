#include "frontends/common/picture_geometry.h"

#include <algorithm>

namespace velquint {

PictureRect AspectRect(PictureSize output) {
  if (output.width <= 0 || output.height <= 0) return {};
  int width = output.width;
  int height = output.height;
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
  const int fitting = std::min(maxWidth / kAspectUnit.width, maxHeight / kAspectUnit.height);
  const int chosen = std::max(fitting, kSmallestWindow.width / kAspectUnit.width);
  return {kAspectUnit.width * chosen, kAspectUnit.height * chosen};
}

PictureSize GpuPrescaleSize(PictureSize source, PictureSize picture, PictureSize display,
                            PictureSize maxTexture) {
  if (source.width <= 0 || source.height <= 0) return source;
  const auto axis = [](int size, int cover, int displayed, int maxTextureSize) {
    if (displayed > 0) cover = std::min(cover, displayed);
    int factor = std::max(1, (cover + size - 1) / size);
    if (maxTextureSize > 0) factor = std::min(factor, std::max(1, maxTextureSize / size));
    return size * factor;
  };
  return {axis(source.width, picture.width, display.width, maxTexture.width),
          axis(source.height, picture.height, display.height, maxTexture.height)};
}

}  // namespace velquint
