// How the window's picture reaches the screen: scaled by the GPU through SDL's renderer, or on the
// CPU into the window surface where the renderer would be a software rasterizer. The window
// chooses one when it opens and hands it every picture that changed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>

#include "frontends/common/frame_picture.h"
#include "frontends/common/picture_geometry.h"
#include "frontends/sdl/window_settings.h"
#include "pc/vga.h"

namespace velquint {

// Owners of SDL's handles: each is destroyed with its own SDL call.
struct SdlDestroy {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
  void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
  void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using SdlWindowHandle = std::unique_ptr<SDL_Window, SdlDestroy>;
using SdlRendererHandle = std::unique_ptr<SDL_Renderer, SdlDestroy>;
using SdlTextureHandle = std::unique_ptr<SDL_Texture, SdlDestroy>;

// What a present did: failed, found the picture as it was shown (nothing handed over), or
// handed over what changed.
enum class PresentOutcome { kFailed, kUnchanged, kShown };

// Where a picture of `source` size goes in an output of `output` size, as `scaling` places it.
inline PictureRect PlacedPicture(PictureSize output, PictureSize source, WindowScaling scaling) {
  return scaling == WindowScaling::kInteger ? IntegerRect(output, source) : AspectRect(output);
}

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Shows `picture` through `dac`, 4:3 and letterboxed in the window. `whole` starts afresh, as
  // after the window's size or mode changed or its surface was lost.
  virtual PresentOutcome Present(const FramePicture& picture, const PaletteBuffer& dac,
                                 bool whole) = 0;
};

}  // namespace velquint
