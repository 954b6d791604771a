// How the window opens, as the command line says: free of SDL, so that what reads the options
// needs none.
#pragma once

#include <optional>

#include "frontends/common/picture_geometry.h"

namespace velquint {

// The window's size (else a multiple of 320x240 that suits the desktop), or the whole screen.
struct WindowSettings {
  std::optional<PictureSize> size;
  bool fullscreen = false;
};

}  // namespace velquint
