// Sizes and rectangles of pictures, and where the picture goes in a window: always 4:3, as a VGA
// monitor showed both 320x200 and 720x400, letterboxed in black; sharp pixels from an integer
// nearest-neighbour upscale that is then scaled smoothly to the rectangle, so no pixel comes out
// wider than its neighbours. Plain values, no state.
#pragma once

namespace velquint {

struct PictureSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureSize&, const PictureSize&) = default;
};

struct PictureRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

// The largest 4:3 rectangle centred in an output of the given size: where the picture goes, as a
// VGA monitor showed both 320x200 and 720x400, letterboxed in black.
PictureRect AspectRect(PictureSize output);

inline constexpr PictureSize kAspectUnit{320, 240};
inline constexpr PictureSize kSmallestWindow{640, 480};
inline constexpr int kDesktopSharePercent = 80;

// The largest multiple of 320x240 that fits in 80% of the desktop, but at least 640x480.
PictureSize InitialWindowSize(PictureSize desktop);

// The smallest window that shows every pixel of 320x200 at 4:3; a window is kept at least this
// large.
inline constexpr PictureSize kSmallestShownWindow{320, 240};

// A window of `asked` size kept on a screen whose usable area is `usable` (0 where unknown): grown
// to kSmallestShownWindow, and shrunk to the largest size of the same shape within `usable`.
PictureSize FitWindowOnScreen(PictureSize asked, PictureSize usable);

// Where `source` goes in `output` with whole-pixel scaling: the largest whole multiple of it that
// fits, centred, its pixels square as a pixel-exact picture has them (so 320x200 shows 16:10);
// where not even one multiple fits, the 4:3 rectangle as with sharp scaling.
PictureRect IntegerRect(PictureSize output, PictureSize source);

// The prescaled picture's size on the GPU: the integer upscale that covers `picture`, or only
// the display where the picture is larger (a window larger than the display is scaled from
// there, and the texture stays within the display's size plus one step), and never beyond the
// renderer's largest texture; a limit of 0 is none.
PictureSize GpuPrescaleSize(PictureSize source, PictureSize picture, PictureSize display,
                            PictureSize maxTexture);

}  // namespace velquint
