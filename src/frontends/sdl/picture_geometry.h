// Where the picture goes in the window: always 4:3, as a VGA monitor showed both 320x200 and
// 720x400, letterboxed in black; sharp pixels from an integer nearest-neighbour upscale that is
// then scaled smoothly to the rectangle, so no pixel comes out wider than its neighbours.
#pragma once

#include "frontends/common/sharp_scaler.h"

namespace velquint {

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

inline constexpr PictureSize kAspectUnit{320, 240};
inline constexpr PictureSize kSmallestWindow{640, 480};
inline constexpr int kDesktopSharePercent = 80;

// The largest multiple of 320x240 that fits in 80% of the desktop, but at least 640x480.
PictureSize InitialWindowSize(PictureSize desktop);

// The largest 4:3 rectangle centred in an output of the given size.
PictureRect AspectRect(PictureSize output);

}  // namespace velquint
