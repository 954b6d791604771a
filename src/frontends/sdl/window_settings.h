// How the window opens, as the command line says: free of SDL, so that what reads the options
// needs none.
#pragma once

#include <optional>

#include "frontends/common/picture_geometry.h"

namespace velquint {

// Where a window's top left corner is, in the desktop's coordinates.
struct WindowPosition {
  int x = 0;
  int y = 0;
  friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};

// How the picture fills the window: kSharp at 4:3 in any size (whole-pixel nearest, then smooth
// to the size); kInteger the largest whole multiple, pixel for pixel, with black bars.
enum class WindowScaling { kSharp, kInteger };

// When the window presents: kDisplay at the display's own refresh, each present the newest of
// the demo's refreshes; kDemo each of the demo's 70 refreshes a second once, at its own time.
enum class PresentSync { kDisplay, kDemo };

// The window's size (else a multiple of 320x240 that suits the desktop), or the whole screen;
// where it goes (else centred).
struct WindowSettings {
  std::optional<PictureSize> size;
  bool fullscreen = false;
  std::optional<WindowPosition> position;
  WindowScaling scaling = WindowScaling::kSharp;
  PresentSync sync = PresentSync::kDisplay;
  // Each screenshot also as the raw picture, 320x200 or 720x400, beside the 4:3 one.
  bool rawScreenshots = false;
};

}  // namespace velquint
