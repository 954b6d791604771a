/*
 * Works out the window's first size and the 4:3 rectangle for the picture in integer pixels,
 * keeping no state and calling nothing in SDL.
 */
#include "frontends/sdl/picture_geometry.h"

#include <algorithm>

namespace velquint {
PictureSize InitialWindowSize(PictureSize desktop) {
  const int maxWidth = desktop.width * kDesktopSharePercent / 100;
  const int maxHeight = desktop.height * kDesktopSharePercent / 100;
  // A 1920x1080 desktop allows 1536x864, so 4 units across but 3 down: 3 gives 960x720.
  const int fitting = std::min(maxWidth / kAspectUnit.width, maxHeight / kAspectUnit.height);
  const int chosen = std::max(fitting, kSmallestWindow.width / kAspectUnit.width);
  return {kAspectUnit.width * chosen, kAspectUnit.height * chosen};
}

PictureRect AspectRect(PictureSize output) {
  if (output.width <= 0 || output.height <= 0) return {};
  int width = output.width;
  int height = output.height;
  // Compares shapes without dividing: 1920x1080 is wider than 4:3 and gets 1440x1080 at x 240.
  if (output.width * 3 > output.height * 4) {
    width = (output.height * 8 + 3) / 6;  // height x 4/3, rounded
  } else {
    height = (output.width * 3 + 2) / 4;  // width x 3/4, rounded
  }
  return {(output.width - width) / 2, (output.height - height) / 2, width, height};
}

}  // namespace velquint
